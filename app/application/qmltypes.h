#pragma once

// Registers the native types and singletons of the QML module "RORAzo" 1.0. Installed as a
// pre-routine by main, so it runs while the application object is being constructed.
void registerQmlTypes();

// Registers what the pages import beside the native types: the enum namespace "Zentrava" and the
// QML singletons Notifier, FontHelper and Constants. Called by main before the main window loads.
void registerQmlPageTypes();

class QQmlEngine;
// Adds the pages' image providers to the engine, which owns them: "appicon" (application icons) and
// "mipmapped" (pictures with ready-made mipmaps).
void registerImageProviders(QQmlEngine* engine);

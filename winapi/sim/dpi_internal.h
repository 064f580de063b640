#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Shared between the window simulation and the loader simulation; the program never includes it.
namespace winapi::sim {

// A function of a system library that exists from a Windows version on.
struct SystemExport
{
    QString library;
    QByteArray symbol;
    void* address = nullptr;
    quint32 minMajor = 0;
    quint32 minMinor = 0;
    quint32 minBuild = 0;
};

// The per-monitor DPI functions: "shcore.dll" GetDpiForMonitor from Windows 8.1 (6.3),
// "User32.dll" AdjustWindowRectExForDpi from Windows 10 1607 (10.0.14393).
QList<SystemExport> dpiExports();

} // namespace winapi::sim

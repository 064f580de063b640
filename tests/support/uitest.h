#pragma once
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace zvtest {

// Collects QML and resource warnings while it lives; UI tests fail on any of them.
class QmlWarningGuard
{
public:
    QmlWarningGuard();
    ~QmlWarningGuard();
    QStringList warnings() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
    QtMessageHandler m_previous;
};

QQuickWindow* mainWindow(QQmlApplicationEngine& engine);
// First object below root with the object name; with visibleOnly, only a visible item.
QObject* findObject(QObject* root, const QString& name, bool visibleOnly = false);
QQuickItem* findItem(QObject* root, const QString& name);
// Clicks the centre of a visible item, or of the part given in item coordinates.
bool clickItem(QQuickItem* item);
// Waits for the visible item with the object name, scrolls it into view when a flickable holds
// it, clicks it and lets the page stacks come to rest.
bool clickNamed(QQuickWindow* window, const QString& name, int timeoutMs = 20000);
// Waits until the popup with the object name is open.
QObject* openedPopup(QQuickWindow* window, const QString& name, int timeoutMs = 20000);
// Types into an item, and presses a key on it, without needing the window to be the active one
// (tests run side by side on one display).
void typeInto(QQuickItem* item, const QString& text);
void pressKey(QQuickItem* item, Qt::Key key);
// Saves the window as PNG under <build>/ui-pages/<name>.png; returns the path.
QString savePage(QQuickWindow* window, const QString& name);
// The text of the first visible item with the object name, or a null string.
QString textOf(QObject* root, const QString& name);
// Every shown text item of the window that is elided, or whose painted text runs past the box of
// its parent item, each as its object name (or its text) and the reason; empty when all fit.
QStringList textsThatDoNotFit(QQuickWindow* window);

} // namespace zvtest

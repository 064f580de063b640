#include "uitest.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QTest>

namespace zvtest {

namespace {
// Protects g_warnings, because Qt calls the message handler on whichever thread logs.
QMutex g_mutex;
QStringList g_warnings;
QmlWarningGuard* g_guard = nullptr;
}

// The list is emptied before the handler goes in, so a new guard does not report what an earlier
// one recorded.
QmlWarningGuard::QmlWarningGuard()
{
    clear();
    g_guard = this;
    m_previous = qInstallMessageHandler(&QmlWarningGuard::handler);
}

// Puts back the handler found at construction, so overlapping guards have to end in the reverse
// order of their creation.
QmlWarningGuard::~QmlWarningGuard()
{
    qInstallMessageHandler(m_previous);
    g_guard = nullptr;
}

void QmlWarningGuard::handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        // QML, binding and missing-resource warnings name a qrc: or file: location; a property QML
        // cannot read names its unregistered type.
        if (msg.contains("qrc:") || msg.contains("file:") || msg.contains("Binding")
                || msg.contains("QML") || msg.contains("TypeError") || msg.contains("ReferenceError")
                || msg.contains("unregistered datatype")) {
            QMutexLocker lock(&g_mutex);
            g_warnings << msg;
        }
    }
    // Printed whether recorded or not: the previous handler is not called, so the message would
    // otherwise be lost.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

QStringList QmlWarningGuard::warnings() const
{
    QMutexLocker lock(&g_mutex);
    return g_warnings;
}

void QmlWarningGuard::clear()
{
    QMutexLocker lock(&g_mutex);
    g_warnings.clear();
}

QQuickWindow* mainWindow(QQmlApplicationEngine& engine)
{
    const auto roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

// Objects that are not items, such as popups, count as visible. isVisible() already takes hidden
// parents into account, while the opacity tested is the item's own.
static bool effectivelyVisible(QObject* o)
{
    auto item = qobject_cast<QQuickItem*>(o);
    if (!item)
        return true;
    if (!item->isVisible() || item->opacity() <= 0.0)
        return false;
    return item->window() != nullptr;
}

// An item is often both a QObject child and a visual child; the seen set keeps it from being
// walked twice. A match that fails the visibility test does not end the search, which goes on
// below it and beside it.
static QObject* search(QObject* o, const QString& name, bool visibleOnly, QSet<QObject*>& seen)
{
    if (!o || seen.contains(o))
        return nullptr;
    seen.insert(o);
    if (o->objectName() == name && (!visibleOnly || effectivelyVisible(o)))
        return o;
    for (QObject* c : o->children())
        if (QObject* r = search(c, name, visibleOnly, seen))
            return r;
    if (auto item = qobject_cast<QQuickItem*>(o))
        for (QQuickItem* c : item->childItems())
            if (QObject* r = search(c, name, visibleOnly, seen))
                return r;
    return nullptr;
}

QObject* findObject(QObject* root, const QString& name, bool visibleOnly)
{
    QSet<QObject*> seen;
    if (auto win = qobject_cast<QQuickWindow*>(root)) {
        // Popups live in the overlay, under the content item, not below the window object.
        if (QObject* r = search(win->contentItem(), name, visibleOnly, seen))
            return r;
    }
    // With the same seen set, this pass covers just what the content item did not lead to.
    return search(root, name, visibleOnly, seen);
}

QQuickItem* findItem(QObject* root, const QString& name)
{
    return qobject_cast<QQuickItem*>(findObject(root, name, true));
}

// An 80 by 30 item whose corner is at (100, 40) in the scene is clicked at (140, 55). True means
// the click was sent, not that something handled it.
bool clickItem(QQuickItem* item)
{
    if (!item || !item->window() || !item->isVisible())
        return false;
    const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
    return true;
}

// Moves the nearest enclosing flickable, and just downwards. With a view 400 high at contentY 0,
// an item at y 500 and 40 high ends at 540, so contentY becomes 140, or maxY if that is less.
static void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        QQuickItem* content = p->property("contentItem").value<QQuickItem*>();
        const qreal y = content ? item->mapToItem(content, QPointF(0, 0)).y() : 0;
        const qreal maxY = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
        if (y + item->height() > p->property("contentY").toReal() + p->height())
            p->setProperty("contentY", qMin(maxY, y + item->height() - p->height()));
        return;
    }
}

static bool anyStackBusy(QQuickItem* item)
{
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        return true;
    for (QQuickItem* c : item->childItems())
        if (anyStackBusy(c))
            return true;
    return false;
}

// Clicks land where they aim only once every page stack has finished its transition.
static void waitStacksIdle(QQuickWindow* window)
{
    QTest::qWaitFor([window] { return !anyStackBusy(window->contentItem()); }, 5000);
}

// The time-out covers the search alone; each wait for the stacks can add up to 5 seconds.
bool clickNamed(QQuickWindow* window, const QString& name, int timeoutMs)
{
    waitStacksIdle(window);
    QQuickItem* item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = findItem(window, name)) != nullptr; }, timeoutMs)) {
        qWarning() << "not found:" << name;
        return false;
    }
    scrollIntoView(item);
    const bool ok = clickItem(item);
    QTest::qWait(50);  // a push or pop starts on the next frames
    waitStacksIdle(window);
    QTest::qWait(150);  // fades of popups
    return ok;
}

// Several pages may hold a dialog of the same name: the one that is open counts.
static QObject* searchOpened(QObject* o, const QString& name, QSet<QObject*>& seen)
{
    if (!o || seen.contains(o))
        return nullptr;
    seen.insert(o);
    // A popup still running its enter transition does not have "opened" set yet, so callers get
    // one that has come to rest.
    if (o->objectName() == name && o->property("opened").toBool())
        return o;
    for (QObject* c : o->children())
        if (QObject* r = searchOpened(c, name, seen))
            return r;
    if (auto item = qobject_cast<QQuickItem*>(o))
        for (QQuickItem* c : item->childItems())
            if (QObject* r = searchOpened(c, name, seen))
                return r;
    return nullptr;
}

QObject* openedPopup(QQuickWindow* window, const QString& name, int timeoutMs)
{
    QObject* popup = nullptr;
    QTest::qWaitFor([&] {
        // A new set for each poll; a kept one would make later polls skip every object already
        // visited.
        QSet<QObject*> seen;
        popup = searchOpened(window->contentItem(), name, seen);
        if (!popup)
            popup = searchOpened(window, name, seen);
        return popup != nullptr;
    }, timeoutMs);
    return popup;
}

// The events carry text but key code 0, which is enough for a text input; a handler that looks at
// key codes sees no known key.
void typeInto(QQuickItem* item, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(item, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(item, &release);
    }
}

// The counterpart of typeInto(): a key code without text, for keys such as Return or Escape.
void pressKey(QQuickItem* item, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(item, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(item, &release);
}

QString savePage(QQuickWindow* window, const QString& name)
{
    const QString dir = QDir(binDir()).absoluteFilePath("../ui-pages");
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + ".png");
    QTest::qWait(350);  // let fades and colour animations end
    window->grabWindow().save(path);
    return path;
}

QString textOf(QObject* root, const QString& name)
{
    QObject* o = findObject(root, name, true);
    return o ? o->property("text").toString() : QString();
}

// Walks down from the window's content item through shown items only (visible, not transparent), so
// every text it reaches is on screen.
static void collectCut(QQuickItem* item, QStringList& cut)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    const QString text = item->property("text").toString();
    if (item->inherits("QQuickText") && !text.trimmed().isEmpty()) {
        const QString name = item->objectName().isEmpty()
                                 ? QStringLiteral("\"%1\"").arg(text.simplified().left(40))
                                 : item->objectName();
        if (item->property("truncated").toBool())
            cut << name + QStringLiteral(" is elided");
        // The laid-out text (its alignment included) against the parent's box, with a pixel of slack.
        QQuickItem* parent = item->parentItem();
        if (parent && parent->width() > 0 && parent->height() > 0) {
            const QRectF painted = item->mapRectToItem(parent, item->boundingRect());
            const QRectF box = QRectF(0, 0, parent->width(), parent->height()).adjusted(-1, -1, 1, 1);
            if (!box.contains(painted))
                cut << QStringLiteral("%1 runs past its parent (%2,%3 %4x%5 in %6x%7)")
                           .arg(name)
                           .arg(painted.x()).arg(painted.y()).arg(painted.width()).arg(painted.height())
                           .arg(parent->width()).arg(parent->height());
        }
        // A button's own mark (the radio circle of an option) must not sit on its text.
        for (QQuickItem* control = parent; control; control = control->parentItem()) {
            auto* mark = qobject_cast<QQuickItem*>(control->property("indicator").value<QObject*>());
            if (!mark)
                continue;
            if (mark != item && mark->isVisible() && !mark->isAncestorOf(item)
                && item->mapRectToItem(control, item->boundingRect())
                       .intersects(mark->mapRectToItem(control, mark->boundingRect())))
                cut << name + QStringLiteral(" runs under the mark of its button");
            break;
        }
    }
    for (QQuickItem* c : item->childItems())
        collectCut(c, cut);
}

QStringList textsThatDoNotFit(QQuickWindow* window)
{
    QStringList cut;
    if (window)
        collectCut(window->contentItem(), cut);
    return cut;
}

} // namespace zvtest

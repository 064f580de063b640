// Where the window draws in software (QMLSCENE_DEVICE=softwarecontext), no OpenGL driver may be loaded:
// one costs tens of megabytes. The toast is shown, as it is the one part that used a graphics effect.
#include "application/qmltypes.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

namespace {

// The mapped libraries of this process that belong to an OpenGL driver (the dispatch library that Qt
// links is not one).
QStringList mappedGlDrivers()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return {"cannot read /proc/self/maps"};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (line.indexOf('/') < 0)
            continue;
        for (const char* driver : {"_dri.so", "libGLX_mesa", "libEGL_mesa", "libLLVM", "libgallium", "glx-integration"}) {
            if (path.contains(driver) && !found.contains(QString::fromLocal8Bit(path)))
                found << QString::fromLocal8Bit(path);
        }
    }
    return found;
}

} // namespace

class TestShellSoftwarePath : public QObject
{
    Q_OBJECT
private slots:
    void toastLoadsNoGlDriver();
};

void TestShellSoftwarePath::toastLoadsNoGlDriver()
{
    zvtest::TestWorkDir dir;
    registerQmlTypes();
    registerQmlPageTypes();
    QQmlApplicationEngine engine;
    registerImageProviders(&engine);
    engine.loadData("import QtQuick 2.15\n"
                    "import QtQuick.Window 2.15\n"
                    "import RORAzo 1.0\n"
                    "Window { width: 291; height: 476; visible: true\n"
                    "  Text { text: \"Zentrava\" }\n"
                    "  Component.onCompleted: { Notifier.parent = contentItem; Notifier.show(\"Copied\") }\n"
                    "}\n");
    QCOMPARE(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    int frames = 0;
    connect(window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    window->update();
    QTRY_VERIFY(frames > 0);
    QTest::qWait(400); // the toast fades in
    const QObject* toast = engine.singletonInstance<QObject*>(qmlTypeId("RORAzo", 1, 0, "Notifier"));
    QVERIFY(toast);
    QVERIFY(toast->property("visible").toBool());
    QCOMPARE(mappedGlDrivers(), QStringList());
}

int main(int argc, char** argv)
{
    qputenv("QMLSCENE_DEVICE", "softwarecontext");
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    TestShellSoftwarePath test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_softwarepath.moc"

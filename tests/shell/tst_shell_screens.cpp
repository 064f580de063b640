#include "shell/platformscreens.h"
#include "shell/qtscreens.h"
#include "shell/workspacechange.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The toolkit's screens with a scripted work area, so that a work-area change can be played.
class ScriptedScreens : public QtScreens
{
public:
    QRect available{0, 0, 1280, 1024};
    mutable int reads = 0;

    QList<ScreenInfo> readScreens() const override
    {
        ++reads;
        return {ScreenInfo{true, QRect(0, 0, 1280, 1024), available}};
    }
};

ScreenInfo screen(const QRect& geometry, const QRect& available, bool primary = false)
{
    return ScreenInfo{primary, geometry, available};
}

} // namespace

class TestShellScreens : public QObject
{
    Q_OBJECT

    static void workAreaChanged(const QRect& area)
    {
        emit QGuiApplication::primaryScreen()->availableGeometryChanged(area);
    }

private slots:
    // Moving the task bar: read at once; a burst is not read change by change, and its end is read.
    void workAreaBurst()
    {
        ScriptedScreens screens;
        QSignalSpy changed(&screens, &PlatformScreens::screensChanged);
        screens.reads = 0;

        screens.available = QRect(0, 0, 1280, 984);
        workAreaChanged(screens.available);
        QCOMPARE(screens.reads, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(screens.screens().first().availableGeometry, QRect(0, 0, 1280, 984));

        for (int i = 1; i <= 3; ++i) {
            QTest::qWait(100);
            screens.available = QRect(0, 0, 1280, 984 - 10 * i);
            workAreaChanged(screens.available);
        }
        QCOMPARE(screens.reads, 1);
        // The quiet period runs from the last change; its end reads the final work area.
        QTRY_COMPARE_WITH_TIMEOUT(screens.reads, 2, QtScreens::quietPeriodMs + 1000);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(screens.screens().first().availableGeometry, QRect(0, 0, 1280, 954));

        // After the quiet period a change is read at once again.
        screens.available = QRect(0, 40, 1280, 984);
        workAreaChanged(screens.available);
        QCOMPARE(screens.reads, 3);
        QCOMPARE(changed.count(), 3);
    }

    void updateScreens()
    {
        PlatformScreens* screens = PlatformScreens::instance();
        WorkspaceChange workspace;
        QSignalSpy changed(screens, &PlatformScreens::screensChanged);
        QSignalSpy workspaceChanged(&workspace, &WorkspaceChange::workspaceChanged);
        const QList<ScreenInfo> two{screen({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true),
                                    screen({1920, 0, 1280, 1024}, {1920, 0, 1280, 1024})};
        screens->updateScreens(two);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(workspaceChanged.count(), 1);
        QCOMPARE(screens->screens(), two);

        QTest::ignoreMessage(QtInfoMsg, "Updating screens due to notification");
        QTest::ignoreMessage(QtInfoMsg, "Screens did not change (have 2 screens)");
        screens->updateScreens(two);
        QCOMPARE(changed.count(), 1);

        // Any field counts: the primary flag alone is a change.
        QList<ScreenInfo> swapped = two;
        swapped[0].primary = false;
        swapped[1].primary = true;
        screens->updateScreens(swapped);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(workspaceChanged.count(), 2);
    }
};

QTEST_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"

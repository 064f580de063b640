/*
 * Checks the size WindowMaxSize computes from a preferred size, an aspect mode, a window's frame
 * and the screens. One test runs a table of inputs through a fresh object each time; the other
 * keeps a single object alive and counts its change signals while screens and DPI change. Screen
 * data reaches the computation through the simulated monitors and the PlatformScreens singleton,
 * and setScreens() keeps the two in step. The singleton outlives a test, so both tests set their
 * screens before they create the object.
 */
#include "shell/platformscreens.h"
#include "shell/windowmaxsize.h"
#include "testenv.h"

#include "winapi/sim/control.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

struct Screen
{
    QRect available;
    // Rows that leave this out get 96, a scale of 100 %; a row with 144 gets 150 %.
    winapi::UINT dpi = 96;
};

// The screens the computation sees, and matching monitors with their DPI.
void setScreens(const QList<Screen>& screens)
{
    QList<ScreenInfo> infos;
    QList<winapi::sim::SimMonitor> monitors;
    for (int i = 0; i < screens.size(); ++i) {
        // The available rectangle fills both rectangle fields, so a task bar appears here only as
        // a smaller rectangle: 1080 lines less 40 are given as 1040.
        infos.append(ScreenInfo{i == 0, screens[i].available, screens[i].available});
        monitors.append(winapi::sim::SimMonitor{screens[i].available, screens[i].available, screens[i].dpi});
    }
    // The monitors must change first. updateScreens() makes a living WindowMaxSize recompute, and
    // a new monitor layout alone does not, so in the reverse order the result would keep the old
    // DPI.
    winapi::sim::setMonitorLayout(monitors);
    PlatformScreens::instance()->updateScreens(infos);
}

} // namespace

// Lets the screen list travel through the test table's columns. The macro specializes a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Screen>)

// The main window's frame at 96 DPI is 3 pixels on three sides and 26 on top (title bar).
class TestShellWindowSize : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<QWindow> m_window;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        winapi::sim::resetMachine();
        m_window = std::make_unique<QWindow>();
        m_window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
        // Creates the native window without showing it; the flags are set before, so it is created
        // with them.
        m_window->create();
    }
    void cleanup()
    {
        m_window.reset();
        winapi::sim::setMonitorLayout({});
        m_dir.reset();
    }

    void effectiveSize_data()
    {
        using R = WindowMaxSize::AspectRatio;
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<bool>("withWindow");
        QTest::addColumn<QSizeF>("preferred");
        QTest::addColumn<int>("scaleBy");
        QTest::addColumn<QSizeF>("expected");
        const QSizeF main(291, 476);
        QTest::newRow("fits: 1920 x 1080, task bar 40") << QList<Screen>{{{0, 0, 1920, 1040}}} << true << main
                                                        << int(R::Height) << main;
        // The frame takes 26 + 3 = 29 pixels of height, so 429 leaves 400, and the width follows
        // the ratio: 291 * 400 / 476 is about 244.5.
        QTest::newRow("400 high after the frame, by height")
            << QList<Screen>{{{0, 0, 1920, 429}}} << true << main << int(R::Height) << QSizeF(291.0 * 400 / 476, 400);
        // Although the mode is by height, width is the tighter limit: 206 - 6 = 200, which gives a
        // height of about 327.1.
        QTest::newRow("200 wide after the frame, by height")
            << QList<Screen>{{{0, 0, 206, 2000}}} << true << main << int(R::Height) << QSizeF(200, 476.0 * 200 / 291);
        QTest::newRow("200 wide, no aspect") << QList<Screen>{{{0, 0, 206, 2000}}} << true << main
                                             << int(R::DontUseAspectRatio) << QSizeF(200, 476);
        // 1024 / 1.5 is about 682 logical pixels, still above 476 once the frame is taken off.
        QTest::newRow("150 %: fits") << QList<Screen>{{{0, 0, 1280, 1024}, 144}} << true << main << int(R::Height)
                                     << main;
        // 600 / 1.5 = 400; frame at 144 DPI: 5 left, right and bottom, 40 on top.
        QTest::newRow("150 %: 400 logical, frame at 144 DPI")
            << QList<Screen>{{{0, 0, 600, 600}, 144}} << true << main << int(R::Height)
            << QSizeF(291.0 * (400 - 45 / 1.5) / 476, 400 - 45 / 1.5);
        // The second screen is narrower but larger, 250 * 529 = 132250 against 300 * 329 = 98700.
        // Its width less the frame is 244, and its 500 usable lines hold the full 476.
        QTest::newRow("two screens: larger area wins")
            << QList<Screen>{{{0, 0, 300, 329}}, {{300, 0, 250, 529}}} << true << main << int(R::DontUseAspectRatio)
            << QSizeF(244, 476);
        // Both areas are 80000, so a later screen has to be strictly larger to replace an earlier
        // one.
        QTest::newRow("two screens: equal areas keep the first")
            << QList<Screen>{{{0, 0, 200, 400}}, {{200, 0, 400, 200}}} << false << QSizeF(500, 500)
            << int(R::DontUseAspectRatio) << QSizeF(200, 400);
        QTest::newRow("no screen") << QList<Screen>{} << true << main << int(R::Height) << QSizeF(0, 0);
        // 4 - 6 and 4 - 29 are negative; the result has to stop at zero, because a negative size
        // would count as invalid.
        QTest::newRow("frame larger than the screen")
            << QList<Screen>{{{0, 0, 4, 4}}} << true << main << int(R::Height) << QSizeF(0, 0);
        QTest::newRow("invalid preferred size") << QList<Screen>{{{0, 0, 1920, 1040}}} << true << QSizeF(-1, -1)
                                                << int(R::Height) << QSizeF(0, 0);
        QTest::newRow("zero preferred width") << QList<Screen>{{{0, 0, 1920, 1040}}} << true << QSizeF(0, 476)
                                              << int(R::Height) << QSizeF(0, 0);
        QTest::newRow("no window: no frame") << QList<Screen>{{{0, 0, 1920, 429}}} << false << main
                                             << int(R::DontUseAspectRatio) << QSizeF(291, 429);
    }

    void effectiveSize()
    {
        QFETCH(QList<Screen>, screens);
        QFETCH(bool, withWindow);
        QFETCH(QSizeF, preferred);
        QFETCH(int, scaleBy);
        QFETCH(QSizeF, expected);
        setScreens(screens);
        WindowMaxSize size;
        size.setScaleBy(WindowMaxSize::AspectRatio(scaleBy));
        if (withWindow)
            size.setWindow(m_window.get());
        size.setPreferredSize(preferred);
        const QSizeF got = size.effectiveSize();
        // QSizeF is valid from zero upwards, so 0 x 0 passes here while the initial -1 x -1 would
        // fail.
        QVERIFY2(got.isValid(), qPrintable(QString("%1 x %2").arg(got.width()).arg(got.height())));
        QVERIFY2(qAbs(got.width() - expected.width()) < 1e-6 && qAbs(got.height() - expected.height()) < 1e-6,
                 qPrintable(QString("%1 x %2").arg(got.width()).arg(got.height())));
    }

    // Invalid until the first computation; then screen changes and display changes recompute.
    void follows()
    {
        setScreens({{{0, 0, 1920, 1040}}});
        WindowMaxSize size;
        QCOMPARE(size.effectiveSize(), QSizeF(-1, -1));
        QSignalSpy changed(&size, &WindowMaxSize::effectiveSizeChanged);
        size.setScaleBy(WindowMaxSize::Height);
        size.setWindow(m_window.get());
        size.setPreferredSize(QSizeF(291, 476));
        QCOMPARE(size.effectiveSize(), QSizeF(291, 476));
        // The setters may signal several times during setup, so later checks count from this
        // point.
        const int afterSetup = changed.count();
        size.setPreferredSize(QSizeF(291, 476));
        QCOMPARE(changed.count(), afterSetup);

        setScreens({{{0, 0, 1920, 429}}}); // the task bar grew
        QCOMPARE(changed.count(), afterSetup + 1);
        QCOMPARE(size.effectiveSize().height(), 400.0);

        // A display mode change with the same screens: only the monitor's DPI differs.
        winapi::sim::setMonitorLayout({{{0, 0, 1920, 429}, {0, 0, 1920, 429}, 120}});
        // The new DPI alone goes unnoticed until the display change message arrives.
        QCOMPARE(changed.count(), afterSetup + 1);
        // The message carries the colour depth, then the height in the high word and the width in
        // the low word.
        winapi::sim::broadcastSystemMessage(winapi::WM_DISPLAYCHANGE, 32, (429 << 16) | 1920);
        QTRY_COMPARE(changed.count(), afterSetup + 2);
        // 429 / 1.25 is about 343 logical pixels even before the frame is taken off.
        QVERIFY(size.effectiveSize().height() < 400);
    }
};

QTEST_MAIN(TestShellWindowSize)
#include "tst_shell_windowsize.moc"

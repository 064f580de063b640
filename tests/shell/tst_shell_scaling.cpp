#include "shell/subclasswnd.h"
#include "shell/windowscaler.h"
#include "testenv.h"
#include "windowmanager.h"

#include "winapi/sim/control.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
    | Qt::MSWindowsFixedSizeDialogHint;
// The size at 96 DPI. It is multiplied by the scale and rounded to whole pixels, for example 291 x
// 1.25 = 363.75, which becomes 364.
const QSizeF kLogicalSize(291, 476);

// Notes each message and then passes it on to the base class, so the window behaves as it would
// without the recording.
class Recorder : public SubclassWnd
{
public:
    using SubclassWnd::SubclassWnd;
    winapi::LRESULT handleMessage(winapi::UINT msg, winapi::WPARAM wParam, winapi::LPARAM lParam) override
    {
        messages << msg;
        return SubclassWnd::handleMessage(msg, wParam, lParam);
    }
    QList<winapi::UINT> messages;
};

} // namespace

// Scaling of a real window on the test's X display, with the monitors of the simulation.
class TestShellScaling : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<QQuickWindow> m_window;

    // Returns once the window is exposed and has reached its place, since the position decides
    // which monitor's DPI applies. The 100 x 100 size differs from the sizes the tests expect, so
    // a match later is the scaler's work.
    void showWindow(const QPoint& at = QPoint(100, 100))
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setFlags(kMainWindowFlags);
        m_window->setPosition(at);
        m_window->resize(100, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE(m_window->position(), at);
    }

    static void twoMonitors(winapi::UINT rightDpi)
    {
        // The monitors meet at x = 640: a window at x = 100 is on the left one at 96 DPI, one at x
        // = 800 is on the right one at rightDpi.
        winapi::sim::setMonitorLayout({{{0, 0, 640, 1024}, {0, 0, 640, 1024}, 96},
                                       {{640, 0, 640, 1024}, {640, 0, 640, 1024}, rightDpi}});
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        // cleanup() puts back only the monitor layout. A Windows version or system DPI set by a
        // test is left to this reset.
        winapi::sim::resetMachine();
    }
    void cleanup()
    {
        // The window goes first, so that it no longer exists when the monitor layout is replaced.
        m_window.reset();
        winapi::sim::setMonitorLayout({});
        m_dir.reset();
    }

    void scaleAtDpi_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("100 %") << 96 << 1.0 << QSize(291, 476);
        QTest::newRow("125 %") << 120 << 1.25 << QSize(364, 595);
        QTest::newRow("150 %") << 144 << 1.5 << QSize(437, 714); // 436.5 rounds up
    }

    void scaleAtDpi()
    {
        QFETCH(int, dpi);
        QFETCH(double, scale);
        QFETCH(QSize, size);
        // The DPI is in place before the window is shown and given to the scaler, so the scale is
        // right from the start and no DPI change is involved.
        winapi::sim::setMonitorDpi(0, winapi::UINT(dpi));
        showWindow();
        WindowScaler scaler;
        scaler.setLogicalSize(kLogicalSize);
        scaler.setTargetWindow(m_window.get());
        // The scale is known as soon as the target is set, while the new window size has to be
        // waited for.
        QCOMPARE(scaler.scale(), scale);
        QTRY_COMPARE(m_window->size(), size);
    }

    // Moving to a monitor of another DPI: the suggested rectangle, one scale change.
    void moveToOtherDpi()
    {
        twoMonitors(144);
        showWindow();
        WindowScaler scaler;
        scaler.setLogicalSize(kLogicalSize);
        scaler.setTargetWindow(m_window.get());
        QTRY_COMPARE(m_window->size(), QSize(291, 476));
        // Created after the first sizing, so that it counts only what the move causes.
        QSignalSpy changed(&scaler, &WindowScaler::scaleChanged);
        // Has to be announced before the move. The test also fails if the message never comes.
        QTest::ignoreMessage(QtInfoMsg, "scale changed: 1 -> 1.5");
        m_window->setPosition(800, 100);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(scaler.scale(), 1.5);
        // The window rectangle kept its corner (800 - 3, 100 - 26); the frame at 144 DPI is 5 and 40.
        QTRY_COMPARE(m_window->geometry(), QRect(797 + 5, 74 + 40, 437, 714));
        // Leaves time for a second scale change to show up, for instance one set off by the resize
        // itself.
        QTest::qWait(200);
        QCOMPARE(changed.count(), 1);

        // Back, and a DPI change of the monitor it stands on.
        m_window->setPosition(100, 100);
        QTRY_COMPARE(scaler.scale(), 1.0);
        QTRY_COMPARE(m_window->size(), QSize(291, 476));
        // The window stays where it is and the monitor under it changes: 120 / 96 gives 1.25.
        winapi::sim::setMonitorLayout({{{0, 0, 640, 1024}, {0, 0, 640, 1024}, 120}});
        QTRY_COMPARE(scaler.scale(), 1.25);
        QTRY_COMPARE(m_window->size(), QSize(364, 595));
    }

    // Before Windows 10 1607 the system sizes the window for the new DPI; before 8.1 there is one DPI.
    void olderWindows_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        QTest::addColumn<double>("scaleAfterMove");
        QTest::newRow("8.1") << 6 << 3 << 9600 << 1.5;
        QTest::newRow("7 SP1") << 6 << 1 << 7601 << 1.25;
    }

    void olderWindows()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        QFETCH(double, scaleAfterMove);
        winapi::OsVersionInfo v;
        v.majorVersion = quint32(major);
        v.minorVersion = quint32(minor);
        v.buildNumber = quint32(build);
        v.productVersion.clear();
        winapi::sim::setOsVersion(v);
        // The system DPI differs from the 96 of the left monitor, so the first scale tells which
        // one was used: 96 / 96 = 1.0 per monitor, 120 / 96 = 1.25 for the system.
        winapi::sim::setSystemDpi(120);
        twoMonitors(144);
        showWindow();
        WindowScaler scaler;
        scaler.setLogicalSize(kLogicalSize);
        if (major == 6 && minor == 3)
            QTest::ignoreMessage(QtWarningMsg, "Could not find AdjustWindowRectExForDpi(), WM_GETDPISCALEDSIZE will have default behavior");
        scaler.setTargetWindow(m_window.get());
        // Windows 7 has no per-monitor DPI: the system DPI serves everywhere.
        const bool perMonitor = minor == 3;
        QCOMPARE(scaler.scale(), perMonitor ? 1.0 : 1.25);
        if (!perMonitor)
            return; // there is no DPI message without per-monitor DPI; the rest needs it
        m_window->setPosition(800, 100);
        QTRY_COMPARE(scaler.scale(), scaleAfterMove);
        QTRY_COMPARE(m_window->size(), QSize(437, 714));
    }

    // The close button through the window manager: closeClicked, the window stays.
    void closeRequest()
    {
        showWindow();
        WindowScaler scaler;
        scaler.setLogicalSize(kLogicalSize);
        scaler.setTargetWindow(m_window.get());
        QSignalSpy closed(&scaler, &WindowScaler::closeClicked);
        QVERIFY(zvtest::sendCloseRequest(m_window->winId()));
        QTRY_COMPARE(closed.count(), 1);
        // Time for the window to close, had the request reached its own procedure as well.
        QTest::qWait(100);
        QVERIFY(m_window->isVisible());

        // Without a scaler the window's own procedure takes the request: the window closes.
        scaler.setTargetWindow(nullptr);
        QCOMPARE(scaler.scale(), 1.0);
        QVERIFY(zvtest::sendCloseRequest(m_window->winId()));
        QTRY_VERIFY(!m_window->isVisible());
        // Still one: the scaler no longer hears from a window it has let go.
        QCOMPARE(closed.count(), 1);
    }

    void logicalSizeAndTarget()
    {
        WindowScaler scaler;
        QSignalSpy sizes(&scaler, &WindowScaler::logicalSizeChanged);
        scaler.setLogicalSize(kLogicalSize);
        // The two widths are different doubles, but so close that they count as equal, so no
        // second signal is sent.
        scaler.setLogicalSize(QSizeF(291.0 + 1e-13, 476));
        QCOMPARE(sizes.count(), 1);

        winapi::sim::setMonitorDpi(0, 144);
        showWindow();
        QSignalSpy targets(&scaler, &WindowScaler::targetWindowChanged);
        scaler.setTargetWindow(m_window.get());
        // Setting the same window again is no change and sends no signal.
        scaler.setTargetWindow(m_window.get());
        QCOMPARE(targets.count(), 1);
        QCOMPARE(scaler.scale(), 1.5);
        // A new logical size reaches the attached window at once with the current scale: 200 x 100
        // at 1.5 is 300 x 150.
        scaler.setLogicalSize(QSizeF(200, 100));
        QTRY_COMPARE(m_window->size(), QSize(300, 150));
        scaler.setTargetWindow(nullptr);
        QCOMPARE(scaler.scale(), 1.0);
    }

    // The messages arrive in front of the old procedure; WM_NCDESTROY, the last, puts it back.
    void subclassing()
    {
        showWindow();
        // Kept in a variable because the handle is needed again after the window has been
        // destroyed.
        const winapi::HWND hwnd = m_window->winId();
        const qintptr original = winapi::GetWindowLongW(hwnd, winapi::GWL_WNDPROC);
        QVERIFY(original);
        Recorder recorder(hwnd);
        QVERIFY(winapi::GetWindowLongW(hwnd, winapi::GWL_WNDPROC) != original);
        // Hiding and showing send one WM_SHOWWINDOW each, so two or more prove that the recorder
        // sees the traffic.
        m_window->hide();
        m_window->show();
        QTRY_VERIFY(recorder.messages.count(winapi::WM_SHOWWINDOW) >= 2);
        // destroy() removes only the native window and leaves the QQuickWindow object alive. The
        // recorder outlives its window here, so it must have dropped the handle and restored the
        // old procedure by itself.
        m_window->destroy();
        QCOMPARE(recorder.messages.contains(winapi::WM_NCDESTROY), false); // the shared procedure takes it
        QCOMPARE(recorder.hwnd(), winapi::HWND(0));
        QCOMPARE(winapi::sim::windowProcAtDestruction(hwnd), original);
    }

    // A second subclass of a window, while the first lives, is refused: chained to itself the shared
    // procedure would call itself for ever. Once the first is gone the next one takes the window over.
    void subclassTwice()
    {
        showWindow();
        const winapi::HWND hwnd = m_window->winId();
        const qintptr original = winapi::GetWindowLongW(hwnd, winapi::GWL_WNDPROC);
        auto first = std::make_unique<Recorder>(hwnd);
        const qintptr shared = winapi::GetWindowLongW(hwnd, winapi::GWL_WNDPROC);
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already subclassed"));
            Recorder second(hwnd);
            QCOMPARE(second.hwnd(), winapi::HWND(0));
            QCOMPARE(winapi::GetWindowLongW(hwnd, winapi::GWL_WNDPROC), shared);
            m_window->hide();
            m_window->show();
            QTRY_VERIFY(first->messages.count(winapi::WM_SHOWWINDOW) >= 2);
            QVERIFY(second.messages.isEmpty());
        }
        first.reset();
        auto third = std::make_unique<Recorder>(hwnd);
        QCOMPARE(third->hwnd(), hwnd);
        m_window->hide();
        m_window->show();
        QTRY_VERIFY(third->messages.count(winapi::WM_SHOWWINDOW) >= 2);
        third.reset();

        // Two scalers for one window, one of them re-targeted away and back: the window still answers.
        WindowScaler a;
        WindowScaler b;
        a.setLogicalSize(kLogicalSize);
        b.setLogicalSize(kLogicalSize);
        a.setTargetWindow(m_window.get());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already subclassed"));
        b.setTargetWindow(m_window.get());
        a.setTargetWindow(nullptr);
        a.setTargetWindow(m_window.get());
        m_window->hide();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE(m_window->size(), QSize(291, 476));
        m_window->destroy();
        QCOMPARE(winapi::sim::windowProcAtDestruction(hwnd), original);
    }
};

QTEST_MAIN(TestShellScaling)
#include "tst_shell_scaling.moc"

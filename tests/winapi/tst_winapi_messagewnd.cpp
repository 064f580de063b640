/*
 * Checks the message window class and the Windows helpers built on the simulated API: broadcasts,
 * window classes, extra memory, functions looked up in libraries, error texts and expansion. A
 * recording subclass keeps the messages that reach it, so tests send or broadcast and then look at
 * its list. For a broadcast across processes, this program runs again as a listener, says when its
 * window exists and returns the received wParam as its exit code. The constructor handles that
 * mode and exits before the tests.
 */
#include "core/error.h"
#include "selfprocess.h"
#include "testenv.h"
#include "win/messagewnd.h"
#include "win/win32helpers.h"
#include "win/windynamicfunction.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/window.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

struct Seen
{
    UINT message;
    WPARAM wParam;
};

// Stands in for a real message window: it keeps user and power messages and leaves the rest to
// MessageWnd, so the tests can count exactly what they sent.
class RecordingWnd : public MessageWnd
{
public:
    explicit RecordingWnd(bool topLevel) : MessageWnd(topLevel) {}
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_POWERBROADCAST lies below WM_USER, so it is named on its own. Other messages are not
        // recorded, as they would upset the counts.
        if (message >= WM_USER || message == WM_POWERBROADCAST) {
            seen.append(Seen{message, wParam});
            // A value other than 0, which SendMessage returns for a dead window, so a test can
            // tell that this object answered.
            return 42;
        }
        return MessageWnd::windowProc(message, wParam, lParam);
    }
    QList<Seen> seen;
};

int addOne(int x) { return x + 1; }
using AddOne = int (*)(int);

// A second process with a hidden top-level window that exits with the wParam of the first power broadcast.
int runChild(const QString& mode)
{
    // 99 stands for an unknown mode and 98, below, for no message in time; neither equals the
    // wParam that the parent expects.
    if (mode != QLatin1String("power-listener"))
        return 99;
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    RecordingWnd wnd(true);
    // Printed only after the window is made and flushed at once, because the parent waits for
    // output before it broadcasts.
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    // Broadcasts arrive through the event loop, so it runs in short slices; the 20 s limit ends
    // the child if none comes.
    while (wnd.seen.isEmpty() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return wnd.seen.isEmpty() ? 98 : int(wnd.seen.first().wParam);
}

} // namespace

class TestMessageWnd : public QObject
{
    Q_OBJECT
public:
    TestMessageWnd()
    {
        if (!zvtest::childMode().isEmpty())
            std::exit(runChild(zvtest::childMode()));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup() { m_dir.reset(); }

    void broadcastsReachHiddenTopLevelWindowsOnly()
    {
        RecordingWnd top(true);
        RecordingWnd messageOnly(false);
        QVERIFY(top.hwnd() && messageOnly.hwnd() && top.hwnd() != messageOnly.hwnd());

        // The top-level one is in the machine's table, hidden; the message-only one is not.
        const QList<sim::WindowEntry> table = sim::windowTable();
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.first().hwnd, top.hwnd());
        QCOMPARE(table.first().className, MessageWnd::className);
        QVERIFY(!table.first().visible);

        sim::broadcastSystemMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        // Checked without running the event loop: a window of this process has its broadcast by
        // the time the call returns.
        QCOMPARE(top.seen.size(), 1);
        QCOMPARE(top.seen.first().wParam, PBT_APMSUSPEND);
        QVERIFY(messageOnly.seen.isEmpty());

        // A message sent to either one reaches its own object, with the object's answer.
        QCOMPARE(SendMessage(messageOnly.hwnd(), WM_USER + 1, 7, 0), LRESULT(42));
        QCOMPARE(messageOnly.seen.size(), 1);
        // Still 1, from the broadcast: the message sent to the other window did not reach this
        // one.
        QCOMPARE(top.seen.size(), 1);
    }

    void destroyedWindowLeavesTableAndGetsNoMore()
    {
        HWND hwnd = 0;
        {
            RecordingWnd wnd(true);
            // Only the handle is kept; leaving the scope destroys the object and its window with
            // it.
            hwnd = wnd.hwnd();
        }
        QVERIFY(sim::windowTable().isEmpty());
        QCOMPARE(SendMessage(hwnd, WM_USER, 0, 0), LRESULT(0));
        QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        // The class stays registered: a second window is made without registering again.
        RecordingWnd again(true);
        QVERIFY(again.hwnd());
    }

    void creationFailureThrows()
    {
        // Without a count the failure applies to one call, here the one made by the constructor
        // below.
        sim::failCall(QStringLiteral("CreateWindowEx"), ERROR_NOT_ENOUGH_MEMORY);
        try {
            RecordingWnd wnd(true);
            // Reached only if the constructor returns; it leaves the test function as failed.
            QFAIL("no error thrown");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::System);
            // The exception carries the last error of the failed call, so the caller needn't ask
            // for it.
            QCOMPARE(e.systemCode, int(ERROR_NOT_ENOUGH_MEMORY));
        }
    }

    void classAndExtraMemoryRules()
    {
        WNDCLASSEX wc;
        wc.lpszClassName = QStringLiteral("TestClass");
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        // Room for one 8-byte value at index 0; index 8 is just past the end and is refused below.
        wc.cbWndExtra = 8;
        QVERIFY(RegisterClassEx(wc));
        // Class names are compared without regard to case, so this counts as the same class.
        wc.lpszClassName = QStringLiteral("testclass");
        QCOMPARE(RegisterClassEx(wc), ATOM(0));
        QCOMPARE(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

        QCOMPARE(CreateWindowEx(0, QStringLiteral("NoSuchClass"), QString(), 0, 0, 0, nullptr), HWND(0));
        QCOMPARE(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

        const HWND hwnd = CreateWindowEx(0, QStringLiteral("TestClass"), QString(), 0, HWND_MESSAGE, 0, nullptr);
        QVERIFY(hwnd);
        // Returns the value held before, 0 in fresh memory.
        QCOMPARE(SetWindowLongPtr(hwnd, 0, 5), LONG_PTR(0));
        QCOMPARE(GetWindowLongPtr(hwnd, 0), LONG_PTR(5));
        // 0 is also a valid earlier value, so only the last error shows that this call failed.
        QCOMPARE(SetWindowLongPtr(hwnd, 8, 1), LONG_PTR(0));
        QCOMPARE(GetLastError(), ERROR_INVALID_INDEX);

        // A class can't be removed while a window of it exists; the same call succeeds once the
        // window is destroyed.
        QVERIFY(!UnregisterClass(QStringLiteral("TestClass"), 0));
        QCOMPARE(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
        QVERIFY(DestroyWindow(hwnd));
        QVERIFY(UnregisterClass(QStringLiteral("TestClass"), 0));
    }

    void broadcastReachesAnotherProcess()
    {
        std::unique_ptr<QProcess> child(zvtest::startSelf(QStringLiteral("power-listener")));
        QVERIFY(child->waitForReadyRead(20000));
        // The child's window must be in the table seen from here before the broadcast, or the
        // message would have no receiver.
        QTRY_COMPARE_WITH_TIMEOUT(sim::windowTable().size(), 1, 10000);
        sim::broadcastSystemMessage(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        QVERIFY(child->waitForFinished(20000));
        QCOMPARE(child->exitCode(), int(PBT_APMRESUMEAUTOMATIC));
    }

    void dynamicFunction()
    {
        sim::defineLibraryExport(QStringLiteral("testlib.dll"), "AddOne", reinterpret_cast<void*>(&addOne));
        // The last two arguments are the lowest Windows version that has the export: present on
        // the default 10.0, absent once 6.1 is set below.
        sim::defineLibraryExport(QStringLiteral("testlib.dll"), "NewerAddOne", reinterpret_cast<void*>(&addOne), 10, 0);
        {
            // The library is found without its extension and in another case.
            WinDynamicFunction f(QStringLiteral("TESTLIB"), "AddOne");
            QVERIFY(f);
            QCOMPARE(f.as<AddOne>()(41), 42);
            // The object holds one reference to the library for as long as it lives; the check
            // after the scope expects 0.
            QCOMPARE(sim::libraryReferences(QStringLiteral("testlib.dll")), 1);
        }
        QCOMPARE(sim::libraryReferences(QStringLiteral("testlib.dll")), 0);

        // Missing library, missing function, and one the running Windows is too old for.
        QVERIFY(!WinDynamicFunction(QStringLiteral("nosuch.dll"), "AddOne"));
        QVERIFY(!WinDynamicFunction(QStringLiteral("testlib.dll"), "Missing"));
        QVERIFY(WinDynamicFunction(QStringLiteral("testlib.dll"), "NewerAddOne"));
        OsVersionInfo win7;
        win7.majorVersion = 6;
        win7.minorVersion = 1;
        win7.servicePackMajor = 1;
        sim::setOsVersion(win7);
        QVERIFY(!WinDynamicFunction(QStringLiteral("testlib.dll"), "NewerAddOne"));
        sim::hideLibraryExport(QStringLiteral("testlib.dll"), "AddOne");
        QVERIFY(!WinDynamicFunction(QStringLiteral("testlib.dll"), "AddOne"));
        // The temporaries gave back their references, and the failed lookups left none behind.
        QCOMPARE(sim::libraryReferences(QStringLiteral("testlib.dll")), 0);
    }

    void errorTextAndExpansion()
    {
        QCOMPARE(systemErrorText(ERROR_ACCESS_DENIED), QStringLiteral("Access is denied.\r\n"));
        QCOMPARE(systemErrorText(0x12345678u), QString());

        sim::setEnvironmentVariable(QStringLiteral("SystemRoot"), QStringLiteral("C:\\Windows"));
        QCOMPARE(expandEnvironmentStrings(QStringLiteral("%SystemRoot%\\system32\\shell32.dll")),
                 QStringLiteral("C:\\Windows\\system32\\shell32.dll"));
        // 259 characters fit with the terminator, 260 do not.
        QCOMPARE(expandEnvironmentStrings(QString(259, QLatin1Char('a'))).size(), 259);
        sim::setEnvironmentVariable(QStringLiteral("LONG"), QString(250, QLatin1Char('b')));
        // The source has only 16 characters, but 250 and 10 make 260, which with the terminator is
        // one too many; the helper then returns an empty text.
        QCOMPARE(expandEnvironmentStrings(QStringLiteral("%LONG%0123456789")), QString());
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestMessageWnd)
#include "tst_winapi_messagewnd.moc"

#include "selfprocess.h"
#include "testenv.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/machinestore.h"
#include "winapi/window.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

const QString kTitle = QStringLiteral("Zentrava VPN");
constexpr int kIncrements = 40;

int increment(const QString& key, int times)
{
    sim::MachineStore store(QStringLiteral("test"));
    for (int i = 0; i < times; ++i)
        if (!store.update([&](QJsonObject& doc) {
                // Reading and writing happen within one update call, so increments from several
                // processes can't overwrite one another. A missing key reads as 0, so the first
                // increment stores 1.
                doc.insert(key, doc.value(key).toInt() + 1);
                return true;
            }))
            return 1;
    return 0;
}

// Child modes, run in the parent test's working directory.
int runChild(const QString& mode, const QStringList& args)
{
    if (mode == QLatin1String("store")) {
        // Reads what the parent wrote, answers with one more.
        sim::MachineStore store(QStringLiteral("test"));
        // The parent stores 41, so it expects 42 back; a missing value would give 1 and show that
        // the folder is not shared.
        const int fromParent = store.read().value(QStringLiteral("fromParent")).toInt();
        OsVersionInfo v;
        GetVersionEx(&v);
        // The parent compares the whole output with this line, so this mode must print nothing
        // else.
        std::printf("%s\n", qPrintable(v.productVersion));
        return store.update([&](QJsonObject& doc) {
            doc.insert(QStringLiteral("fromChild"), fromParent + 1);
            return true;
        }) ? 0 : 1;
    }
    if (mode == QLatin1String("increment"))
        return increment(QStringLiteral("counter"), kIncrements);
    if (mode == QLatin1String("show")) {
        // What a second instance does at start-up.
        const HWND hwnd = FindWindow(QString(), args.value(0));
        // Different exit codes tell the parent which step failed: 2 for no such window, 3 for a
        // refused activation.
        if (!hwnd)
            return 2;
        // The result is the window's earlier visibility, not success, so it is not checked.
        ShowWindow(hwnd, SW_SHOW);
        return SetForegroundWindow(hwnd) ? 0 : 3;
    }
    if (mode == QLatin1String("leave-window")) {
        // Ends without DestroyWindow, as a crash would.
        return CreateWindowEx(0, QStringLiteral("Ghost"), args.value(0), WS_VISIBLE, {}) ? 0 : 1;
    }
    return 99;
}

struct Received
{
    UINT message;
    WPARAM wParam;
    // Worked out inside the window procedure, since the thread can't be told afterwards from the
    // message.
    bool onCreatingThread;
};

} // namespace

class TestMachine : public QObject
{
    Q_OBJECT
public:
    TestMachine()
    {
        if (!zvtest::childMode().isEmpty())
            std::exit(runChild(zvtest::childMode(), zvtest::childArgs()));
    }

private slots:
    void init()
    {
        // The store's path follows the current directory and resetMachine deletes store files, so
        // the directory object is made first.
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup() { m_dir.reset(); }

    void machineFolderIsShared()
    {
        sim::MachineStore store(QStringLiteral("test"));
        QCOMPARE(store.filePath(), QDir::current().absoluteFilePath(QStringLiteral("winsim/test.json")));
        QVERIFY(store.update([](QJsonObject& doc) {
            doc.insert(QStringLiteral("fromParent"), 41);
            return true;
        }));
        OsVersionInfo win7;
        win7.majorVersion = 6;
        win7.minorVersion = 1;
        win7.servicePackMajor = 1;
        // Emptied so that the child's 7sp1 must be derived from 6.1 with service pack 1.
        win7.productVersion.clear();
        sim::setOsVersion(win7);

        const zvtest::SelfRun run = zvtest::runSelf(QStringLiteral("store"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.trimmed(), QByteArray("7sp1"));
        // This store object was made before the child ran, so the read must fetch the file's
        // present content.
        QCOMPARE(store.read().value(QStringLiteral("fromChild")).toInt(), 42);

        sim::resetMachine();
        // A reset removes the file itself, and the version falls back to the default of 10.
        QVERIFY(!QFileInfo::exists(store.filePath()));
        OsVersionInfo v;
        GetVersionEx(&v);
        QCOMPARE(v.productVersion, QStringLiteral("10"));
    }

    void concurrentUpdatesLoseNothing()
    {
        std::vector<std::unique_ptr<QProcess>> children;
        // startSelf doesn't wait for the child to end, so the three children can count while this
        // process does its own share.
        for (int i = 0; i < 3; ++i)
            children.emplace_back(zvtest::startSelf(QStringLiteral("increment")));
        QCOMPARE(increment(QStringLiteral("counter"), kIncrements), 0);
        for (auto& child : children) {
            QVERIFY(child->waitForFinished(30000));
            QCOMPARE(child->exitCode(), 0);
        }
        // Three children and this process add 40 each, 160 in all; a lost update would leave less.
        QCOMPARE(sim::MachineStore(QStringLiteral("test")).read().value(QStringLiteral("counter")).toInt(),
                 4 * kIncrements);
    }

    void fileRewrittenBehindTheStoreIsReadAnew()
    {
        // Same size, same inode, same clock tick: only the bytes tell the versions apart.
        sim::MachineStore store(QStringLiteral("test"));
        QVERIFY(store.update([](QJsonObject& doc) {
            doc.insert(QStringLiteral("value"), 1);
            return true;
        }));
        QCOMPARE(store.read().value(QStringLiteral("value")).toInt(), 1);
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.replace("1", "2");
        file.seek(0);
        file.write(bytes);
        file.close();
        QCOMPARE(store.read().value(QStringLiteral("value")).toInt(), 2);
        QVERIFY(store.update([](QJsonObject& doc) {
            doc.insert(QStringLiteral("value"), doc.value(QStringLiteral("value")).toInt() + 1);
            return true;
        }));
        QCOMPARE(store.read().value(QStringLiteral("value")).toInt(), 3);
    }

    void damagedFileStartsOver()
    {
        sim::MachineStore store(QStringLiteral("test"));
        // Nothing has been stored yet, and opening a file for writing does not create its folder.
        QDir().mkpath(sim::MachineStore::machineFolder());
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        // Must come before the read. It also makes the test fail if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignoring damaged"));
        QVERIFY(store.read().isEmpty());
    }

    void windowTable()
    {
        // The window procedure appends here by reference, so main is destroyed before the list
        // goes out of scope.
        QList<QPair<UINT, WPARAM>> received;
        const HWND main = CreateWindowEx(0, QStringLiteral("Qt5QWindowIcon"), kTitle, 0,
                                         [&](HWND, UINT m, WPARAM w, LPARAM) {
                                             received.append({m, w});
                                             return LRESULT(0);
                                         });
        const HWND tool = CreateWindowEx(0, QStringLiteral("wndclass_messagewnd"), QString(), 0, {});
        QVERIFY(main && tool && main != tool);

        // An empty class or title matches anything. Given ones must both match in full, ignoring
        // case, as the next four lookups show.
        QCOMPARE(FindWindow(QString(), kTitle), main);
        QCOMPARE(FindWindow(QStringLiteral("qt5qwindowicon"), QStringLiteral("zentrava vpn")), main);
        QCOMPARE(FindWindow(QStringLiteral("wndclass_messagewnd"), QString()), tool);
        QCOMPARE(FindWindow(QStringLiteral("Other"), kTitle), HWND(0));
        QCOMPARE(FindWindow(QString(), QStringLiteral("Zentrava")), HWND(0));

        // A window of this thread gets its message before the call returns.
        QVERIFY(!ShowWindow(main, SW_SHOW));
        QCOMPARE(received, (QList<QPair<UINT, WPARAM>>{{WM_SHOWWINDOW, 1}}));
        // ShowWindow returns whether the window was visible before the call: false for the first
        // show, true for this hide.
        QVERIFY(ShowWindow(main, SW_HIDE));
        QVERIFY(SetForegroundWindow(main));
        QCOMPARE(received.size(), 3);
        QCOMPARE(received.at(1), qMakePair(WM_SHOWWINDOW, WPARAM(0)));
        QCOMPARE(received.at(2), qMakePair(WM_ACTIVATE, WA_ACTIVE));

        QVERIFY(DestroyWindow(main));
        QCOMPARE(FindWindow(QString(), kTitle), HWND(0));
        QVERIFY(!ShowWindow(main, SW_SHOW));
        QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        QVERIFY(!DestroyWindow(main));
        QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        // Only tool is left; the failed calls on the dead handle changed nothing.
        QCOMPARE(sim::windowTable().size(), 1);
        QVERIFY(DestroyWindow(tool));
    }

    void secondProcessShowsFirstWindow()
    {
        std::vector<Received> received;
        QThread* const gui = QThread::currentThread();
        const HWND hwnd = CreateWindowEx(0, QStringLiteral("Qt5QWindowIcon"), kTitle, 0,
                                         [&](HWND, UINT m, WPARAM w, LPARAM) {
                                             received.push_back({m, w, QThread::currentThread() == gui});
                                             return LRESULT(0);
                                         });
        QVERIFY(hwnd);
        const zvtest::SelfRun run = zvtest::runSelf(QStringLiteral("show"), {kTitle});
        QCOMPARE(run.exitCode, 0);
        // Messages from another process may come in after it has ended; the macro keeps the event
        // loop running until both are here.
        QTRY_COMPARE(received.size(), size_t(2));
        QCOMPARE(received[0].message, WM_SHOWWINDOW);
        QCOMPARE(received[0].wParam, WPARAM(1));
        QCOMPARE(received[1].message, WM_ACTIVATE);
        QVERIFY(received[0].onCreatingThread && received[1].onCreatingThread);
        const QList<sim::WindowEntry> table = sim::windowTable();
        QCOMPARE(table.size(), 1);
        QVERIFY(table.first().visible);
        // The other process changed the entry's visibility but did not become its owner.
        QCOMPARE(table.first().processId, QCoreApplication::applicationPid());

        // No window by that title: the second process finds none.
        QVERIFY(DestroyWindow(hwnd));
        QCOMPARE(zvtest::runSelf(QStringLiteral("show"), {kTitle}).exitCode, 2);
    }

    void windowsOfEndedProcessesAreDropped()
    {
        // Exit code 0 says that the window was created, so finding none afterwards means that it
        // was dropped.
        QCOMPARE(zvtest::runSelf(QStringLiteral("leave-window"), {QStringLiteral("Ghost window")}).exitCode, 0);
        QCOMPARE(FindWindow(QString(), QStringLiteral("Ghost window")), HWND(0));
        QVERIFY(sim::windowTable().isEmpty());
        // Reads the stored document directly: the entry is gone from the file, not merely skipped
        // by the calls above.
        QVERIFY(!sim::MachineStore(QStringLiteral("windows")).read().value(QStringLiteral("windows")).toArray().size());
    }

    void notificationDelivery()
    {
        // From the simulation thread...
        QThread* ranOn = nullptr;
        QVERIFY(sim::Delivery::simulationThread().post([&] { ranOn = QThread::currentThread(); }));
        QTRY_VERIFY(ranOn);
        QCOMPARE(ranOn, sim::Delivery::simulationQThread());
        QVERIFY(ranOn != QThread::currentThread());

        // ...and APC-like to the thread that asked, even when posted from elsewhere.
        sim::Delivery requester = sim::Delivery::currentThread();
        // Cleared so that the wait below can't end on the value left by the first part.
        ranOn = nullptr;
        // Two hops: the outer call runs on the simulation thread, and from there the copied
        // requester posts the inner one back to this thread.
        sim::Delivery::simulationThread().post([&, requester] { requester.post([&] { ranOn = QThread::currentThread(); }); });
        // The inner call needs this thread's event loop, which the macro runs while it waits.
        QTRY_COMPARE(ranOn, QThread::currentThread());

        // A call for a thread that has ended is dropped.
        QThread worker;
        sim::Delivery toWorker;
        QObject anchor;
        // The lambda invoked on anchor runs in anchor's thread, which is how currentThread() comes
        // to name the worker. The blocking connection makes sure toWorker is set before it is
        // checked.
        anchor.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&anchor, [&] { toWorker = sim::Delivery::currentThread(); }, Qt::BlockingQueuedConnection);
        QVERIFY(toWorker.isValid());
        worker.quit();
        worker.wait();
        QTRY_VERIFY(!toWorker.isValid());
        // A dropped call is reported by a false result.
        QVERIFY(!toWorker.post([] {}));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestMachine)
#include "tst_winapi_machine.moc"

#include "selfprocess.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Ends in a backslash so that a service name can be appended directly to form its key.
const QString kServicesKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\");
// Expected twice: as the configured path of Dnscache and as the command line of the process that
// hosts it.
const QString kNetworkServiceHost = QStringLiteral("C:\\Windows\\system32\\svchost.exe -k NetworkService -p");

// Body of the helper process; the return value becomes its exit code. 0 means the start request
// was accepted, not that the service is running yet, and 99 means an unknown mode.
int runChild(const QString& mode, const QStringList& args)
{
    if (mode == QLatin1String("start")) {
        SC_HANDLE m = OpenSCManagerW(QString(), QString(), SC_MANAGER_CONNECT);
        // value(0) gives a null string when no service name was passed, instead of reading past
        // the end of the list.
        SC_HANDLE s = OpenServiceW(m, args.value(0), SERVICE_START);
        const bool ok = s && StartServiceW(s);
        CloseServiceHandle(s);
        CloseServiceHandle(m);
        return ok ? 0 : int(GetLastError());
    }
    return 99;
}

// One notification request and what its callback saw.
struct Watch
{
    // The pending request points at this buffer, and pContext points back at the Watch, so a Watch
    // must stay alive and in place until its callback has run or the handle is closed.
    SERVICE_NOTIFYW buffer;
    int calls = 0;
    // Lets a test check that the callback ran on the thread that made the request.
    QThread* thread = nullptr;
    quint32 state = 0;
    quint32 pid = 0;
    // ERROR_SERVICE_MARKED_FOR_DELETE here means the request was ended by a deletion, not by a
    // change of state.
    quint32 status = 0;
    // Filled only by requests on the manager handle. A leading slash marks a created service, a
    // bare name a deleted one.
    QStringList names;

    // Static, because the API takes a plain function pointer; the object is found again through
    // pContext. It copies what the tests look at out of the buffer, since the next arm() wipes it.
    static void callback(void* parameter)
    {
        auto* b = static_cast<SERVICE_NOTIFYW*>(parameter);
        auto* w = static_cast<Watch*>(b->pContext);
        ++w->calls;
        w->thread = QThread::currentThread();
        w->state = b->ServiceStatus.dwCurrentState;
        w->pid = b->ServiceStatus.dwProcessId;
        w->status = b->dwNotificationStatus;
        w->names.clear();
        // The names lie one after another, each ended by a null, and an empty name ends the list.
        // For "A", "/B" the pointer moves on by 2, then by 3, and then meets the closing null.
        // Testing p itself covers notifications that carry no names.
        for (const char16_t* p = b->pszServiceNames; p && *p;) {
            const QString name = QString::fromUtf16(p);
            w->names.append(name);
            p += name.size() + 1;
        }
        // The list belongs to the receiver of the callback and has to be freed here. Clearing the
        // pointer keeps the buffer from referring to freed memory.
        LocalFree(b->pszServiceNames);
        b->pszServiceNames = nullptr;
    }
    // One request yields at most one callback, so a test arms again for each further change. The
    // buffer is rebuilt each time, which is why this must not be called while a request on the
    // same Watch is still pending. The call counter and the last seen values are kept, so calls
    // counts over the whole test.
    Status arm(SC_HANDLE handle, quint32 mask)
    {
        buffer = SERVICE_NOTIFYW();
        buffer.dwVersion = SERVICE_NOTIFY_STATUS_CHANGE;
        buffer.pfnNotifyCallback = &Watch::callback;
        buffer.pContext = this;
        return NotifyServiceStatusChangeW(handle, mask, &buffer);
    }
};

// Mask for requests on a service handle. The manager handle refuses the same mask, as
// createdAndDeletedNames() checks at its end.
constexpr quint32 kAllStates = 0x25F;

// Asks anew on each call, so a polling lambda like the one in fasterClock() sees the state move.
// The handle needs SERVICE_QUERY_STATUS.
SERVICE_STATUS_PROCESS status(SC_HANDLE s)
{
    SERVICE_STATUS_PROCESS st;
    QueryServiceStatusEx(s, SC_STATUS_PROCESS_INFO, &st);
    return st;
}

} // namespace

class TestScm : public QObject
{
    Q_OBJECT
public:
    TestScm()
    {
        // The test main constructs this object before it runs any test, so leaving through
        // std::exit here keeps a child process from running the whole suite again.
        if (!zvtest::childMode().isEmpty())
            std::exit(runChild(zvtest::childMode(), zvtest::childArgs()));
    }

private slots:
    // The machine is reset before the manager is opened, so the handle belongs to the fresh
    // machine. The enumerate right is there for enumerationResumes(), which opens a weaker handle
    // to see the refusal.
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        m_manager = OpenSCManagerW(QString(), QString(), SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
        QVERIFY(m_manager);
    }
    // Undoes init() in reverse: the handle is closed while the machine it refers to still exists,
    // and the work directory goes last.
    void cleanup()
    {
        CloseServiceHandle(m_manager);
        sim::resetMachine();
        m_dir.reset();
    }

    void freshMachineAndConfig()
    {
        // Opened in capitals although the service is listed as Dnscache: names are looked up
        // without regard to case.
        SC_HANDLE dns = OpenServiceW(m_manager, QStringLiteral("DNSCACHE"), SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
        QVERIFY(dns);
        const SERVICE_STATUS_PROCESS st = status(dns);
        QCOMPARE(st.dwCurrentState, SERVICE_RUNNING);
        QCOMPARE(st.dwServiceType, SERVICE_WIN32_SHARE_PROCESS);
        const sim::ProcessInfo host = sim::processInfo(st.dwProcessId);
        QCOMPARE(host.commandLine, kNetworkServiceHost);
        QVERIFY(host.services.contains(QStringLiteral("Dnscache")) && host.services.contains(QStringLiteral("NlaSvc")));

        QUERY_SERVICE_CONFIGW config;
        quint32 needed = 0;
        // The usual pair of calls: the first claims only 40 bytes, fails and reports the size
        // needed, and the second passes that size on. The config object is the same both times;
        // only the claimed size differs.
        QVERIFY(!QueryServiceConfigW(dns, &config, 40, &needed));
        QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        QVERIFY(needed > 40);
        QVERIFY(QueryServiceConfigW(dns, &config, needed, &needed));
        QCOMPARE(config.lpBinaryPathName, kNetworkServiceHost);
        QCOMPARE(config.dwServiceType, SERVICE_WIN32_SHARE_PROCESS);

        QVERIFY(!OpenServiceW(m_manager, QStringLiteral("NoSuchService"), SERVICE_QUERY_STATUS));
        QCOMPARE(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
        CloseServiceHandle(dns);
    }

    // An error of 0 means StartServiceW has to succeed. finalState is what the service shows once
    // the start delay has passed, which need not follow from the first answer: in "ends stopped"
    // the call succeeds and the service still ends up stopped.
    void startResults_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<quint32>("access");
        QTest::addColumn<quint32>("error");
        QTest::addColumn<quint32>("finalState");
        QTest::newRow("starts") << "" << (SERVICE_START | SERVICE_QUERY_STATUS) << 0u << SERVICE_RUNNING;
        QTest::newRow("ends stopped") << "fails" << (SERVICE_START | SERVICE_QUERY_STATUS) << 0u << SERVICE_STOPPED;
        // The handle is opened without SERVICE_START, so the refusal comes from the handle's
        // rights and not from the service.
        QTest::newRow("no start right") << "" << SERVICE_QUERY_STATUS << ERROR_ACCESS_DENIED << SERVICE_STOPPED;
        QTest::newRow("already running") << "running" << (SERVICE_START | SERVICE_QUERY_STATUS)
                                         << ERROR_SERVICE_ALREADY_RUNNING << SERVICE_RUNNING;
        QTest::newRow("refused") << "refused" << (SERVICE_START | SERVICE_QUERY_STATUS)
                                 << ERROR_DIFFERENT_SERVICE_ACCOUNT << SERVICE_STOPPED;
        QTest::newRow("marked for delete") << "marked" << (SERVICE_START | SERVICE_QUERY_STATUS)
                                           << ERROR_SERVICE_MARKED_FOR_DELETE << SERVICE_STOPPED;
        QTest::newRow("disabled") << "disabled" << (SERVICE_START | SERVICE_QUERY_STATUS) << ERROR_SERVICE_DISABLED
                                  << SERVICE_STOPPED;
    }
    void startResults()
    {
        QFETCH(QString, setup);
        QFETCH(quint32, access);
        QFETCH(quint32, error);
        QFETCH(quint32, finalState);
        // The setups are applied before the handle is opened, except for "marked", which needs the
        // handle first.
        sim::createService(QStringLiteral("Demo"), QStringLiteral("%SystemRoot%\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        // Long enough that the pending state is still there when asked for on a loaded machine.
        sim::setServiceStartBehaviour(QStringLiteral("Demo"), 1000, setup != QLatin1String("fails"));
        if (setup == QLatin1String("running"))
            QVERIFY(sim::startService(QStringLiteral("Demo")));
        if (setup == QLatin1String("refused"))
            sim::refuseServiceStart(QStringLiteral("Demo"), ERROR_DIFFERENT_SERVICE_ACCOUNT);
        if (setup == QLatin1String("disabled"))
            sim::setRegistryDword(kServicesKey + QStringLiteral("Demo"), QStringLiteral("Start"), SERVICE_DISABLED);
        SC_HANDLE s = OpenServiceW(m_manager, QStringLiteral("demo"), access);
        QVERIFY(s);
        // Has to follow OpenServiceW: the row is about starting through a handle obtained before
        // the deletion, and deleting first could leave nothing to open.
        if (setup == QLatin1String("marked"))
            sim::deleteService(QStringLiteral("Demo"));

        QCOMPARE(StartServiceW(s), error == 0);
        // GetLastError is read straight after the failed start, before another call can replace
        // it.
        if (error) {
            QCOMPARE(GetLastError(), error);
        } else {
            // The 1000 ms start delay is still running here, so the service is pending, yet it
            // already has a process.
            QCOMPARE(status(s).dwCurrentState, SERVICE_START_PENDING);
            QVERIFY(status(s).dwProcessId != 0);
        }
        // Outlasts the 1000 ms delay by 300 ms. In the failing rows the wait also shows that no
        // start happens later after all.
        QTest::qWait(1300);
        // The deleted service is not asked for its state, so the finalState of the "marked for
        // delete" row is not looked at.
        if (setup != QLatin1String("marked")) {
            SC_HANDLE q = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_QUERY_STATUS);
            QCOMPARE(status(q).dwCurrentState, finalState);
            if (setup == QLatin1String("fails"))
                QCOMPARE(status(q).dwWin32ExitCode, ERROR_PROCESS_ABORTED);
            CloseServiceHandle(q);
        }
        CloseServiceHandle(s);
    }

    // The process is chosen at start time from the registry values of the service: a shared
    // service joins a running host with the same command line, one with its own process gets a new
    // one. Edits made while the service is stopped therefore count from the next start.
    void imagePathAndTypeDecideTheProcess()
    {
        const QString key = kServicesKey + QStringLiteral("Dnscache");
        // Read before the stop, because a stopped service reports process id 0.
        const quint32 oldHost = sim::serviceInfo(QStringLiteral("Dnscache")).processId;
        sim::stopService(QStringLiteral("Dnscache"));
        QVERIFY(sim::processInfo(oldHost).processId != 0); // the host still has other services

        // Shared: joins the running host of the same command line.
        QVERIFY(sim::startService(QStringLiteral("Dnscache")));
        QCOMPARE(sim::serviceInfo(QStringLiteral("Dnscache")).processId, oldHost);
        sim::stopService(QStringLiteral("Dnscache"));

        // Own process with a new image: that image runs, in a new process.
        sim::setRegistryString(key, QStringLiteral("ImagePath"), QStringLiteral("\"C:\\Program Files\\x\\stub.exe\""), true);
        // Both values have to change: the path names the new image, and the type keeps the service
        // from being treated as one that shares a host.
        sim::setRegistryDword(key, QStringLiteral("Type"), SERVICE_WIN32_OWN_PROCESS);
        QVERIFY(sim::startService(QStringLiteral("Dnscache")));
        const quint32 pid = sim::serviceInfo(QStringLiteral("Dnscache")).processId;
        QVERIFY(pid != oldHost);
        // The quotes in ImagePath only hold the path with its space together; they are not part of
        // the image path of the process.
        QCOMPARE(sim::processInfo(pid).imagePath, QStringLiteral("C:\\Program Files\\x\\stub.exe"));

        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, false, pid);
        QVERIFY(p);
        QString image;
        // Size goes in as the room available, in characters. The path has 27, so 8 is refused, and
        // the variable is set again before the second try.
        quint32 size = 8;
        QVERIFY(!QueryFullProcessImageNameW(p, 0, &image, &size));
        QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        size = 2048;
        QVERIFY(QueryFullProcessImageNameW(p, 0, &image, &size));
        QCOMPARE(image, QStringLiteral("C:\\Program Files\\x\\stub.exe"));
        QVERIFY(!TerminateProcess(p, 1)); // no terminate right
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QVERIFY(CloseHandle(p));
        // The first close ended the handle's life, so a second one has to fail.
        QVERIFY(!CloseHandle(p));
    }

    // Three services share the host of NlaSvc, so ending that one process stops all of them, while
    // WlanSvc, hosted elsewhere, keeps running.
    void terminatingAHostStopsItsServices()
    {
        // The id has to be kept now; once the host is gone the services report 0.
        const quint32 host = sim::serviceInfo(QStringLiteral("NlaSvc")).processId;
        HANDLE p = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, false, host);
        QVERIFY(p);
        // An exit code with all 32 bits set has to come back unchanged from GetExitCodeProcess.
        QVERIFY(TerminateProcess(p, 0xFFFFFFFFu));
        for (const QString& name : {QStringLiteral("Dnscache"), QStringLiteral("NlaSvc"), QStringLiteral("LanmanWorkstation")}) {
            QCOMPARE(sim::serviceInfo(name).state, SERVICE_STOPPED);
            QCOMPARE(sim::serviceInfo(name).processId, 0u);
        }
        QCOMPARE(sim::serviceInfo(QStringLiteral("WlanSvc")).state, SERVICE_RUNNING);
        quint32 code = 0;
        // The open handle still gives access to the exit code after the process has ended.
        QVERIFY(GetExitCodeProcess(p, &code));
        QCOMPARE(code, 0xFFFFFFFFu);
        QVERIFY(!TerminateProcess(p, 1)); // already ended
        // The refused second attempt leaves no record, so the list holds one entry.
        QCOMPARE(sim::terminatedProcesses().size(), 1);
        QCOMPARE(sim::terminatedProcesses().first().commandLine, kNetworkServiceHost);
        CloseHandle(p);
        // With the process ended and the last handle closed, its id no longer names anything.
        QVERIFY(!OpenProcess(PROCESS_TERMINATE, false, host));
        QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    void statusNotifications()
    {
        sim::createService(QStringLiteral("Demo"), QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        SC_HANDLE s = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_QUERY_STATUS);
        Watch w;
        // Already in a requested state: told once, as a queued call on this thread, not inside the request.
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        QCOMPARE(w.calls, 0);
        Watch second;
        QCOMPARE(second.arm(s, kAllStates), ERROR_ALREADY_REGISTERED);
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 1; }, 20000));
        QCOMPARE(w.thread, QThread::currentThread());
        QCOMPARE(w.state, SERVICE_STOPPED);

        // The same state again is not news; a change is.
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        QTest::qWait(50);
        QCOMPARE(w.calls, 1);
        QVERIFY(sim::startService(QStringLiteral("Demo")));
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 2; }, 20000));
        QCOMPARE(w.state, SERVICE_RUNNING);
        const quint32 firstPid = w.pid;
        QVERIFY(firstPid != 0);

        // Restarted between two requests: same state, new process.
        sim::stopService(QStringLiteral("Demo"));
        QVERIFY(sim::startService(QStringLiteral("Demo")));
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 3; }, 20000));
        QCOMPARE(w.state, SERVICE_RUNNING);
        QVERIFY(w.pid != firstPid);

        // Closing cancels.
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        QCOMPARE(sim::outstandingServiceNotifications(), 1);
        QVERIFY(CloseServiceHandle(s));
        QCOMPARE(sim::outstandingServiceNotifications(), 0);
        sim::stopService(QStringLiteral("Demo"));
        QTest::qWait(50);
        QCOMPARE(w.calls, 3);
    }

    void deletionEndsAStatusRequest()
    {
        sim::createService(QStringLiteral("Demo"), QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        QVERIFY(sim::startService(QStringLiteral("Demo")));
        SC_HANDLE s = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_QUERY_STATUS);
        Watch w;
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 1; }, 20000));
        QCOMPARE(w.arm(s, kAllStates), ERROR_SUCCESS);
        sim::deleteService(QStringLiteral("Demo")); // running: only marked
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 2; }, 20000));
        QCOMPARE(w.status, ERROR_SERVICE_MARKED_FOR_DELETE);
        QCOMPARE(w.arm(s, kAllStates), ERROR_SERVICE_MARKED_FOR_DELETE);
        SC_HANDLE marked = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_START);
        QVERIFY(marked);
        QVERIFY(!StartServiceW(marked));
        QCOMPARE(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
        CloseServiceHandle(marked);
        sim::stopService(QStringLiteral("Demo"));
        QVERIFY(!sim::serviceInfo(QStringLiteral("Demo")).exists);
        QVERIFY(!OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_QUERY_STATUS));
        QCOMPARE(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
        CloseServiceHandle(s);
    }

    void createdAndDeletedNames()
    {
        Watch w;
        QCOMPARE(w.arm(m_manager, SERVICE_NOTIFY_CREATED | SERVICE_NOTIFY_DELETED), ERROR_SUCCESS);
        QTest::qWait(30);
        QCOMPARE(w.calls, 0); // nothing happened since the manager was opened
        sim::createService(QStringLiteral("RiDuRaDaduziz"), QStringLiteral("\\SystemRoot\\x.sys"), SERVICE_KERNEL_DRIVER);
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 1; }, 20000));
        QCOMPARE(w.names, QStringList{QStringLiteral("/RiDuRaDaduziz")});

        // Two changes before the next request come in one list, in order.
        sim::deleteService(QStringLiteral("RIDURADADUZIZ"));
        sim::createService(QStringLiteral("Other"), QStringLiteral("C:\\o.exe"), SERVICE_WIN32_OWN_PROCESS);
        QCOMPARE(w.arm(m_manager, SERVICE_NOTIFY_CREATED | SERVICE_NOTIFY_DELETED), ERROR_SUCCESS);
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 2; }, 20000));
        QCOMPARE(w.names, (QStringList{QStringLiteral("RiDuRaDaduziz"), QStringLiteral("/Other")}));
        QCOMPARE(w.arm(m_manager, kAllStates), ERROR_INVALID_PARAMETER);
    }

    void otherProcessesChangesAreNoticed()
    {
        sim::createService(QStringLiteral("Demo"), QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        sim::setServiceStartBehaviour(QStringLiteral("Demo"), 200);
        SC_HANDLE s = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_QUERY_STATUS);
        Watch w;
        QCOMPARE(w.arm(s, SERVICE_NOTIFY_RUNNING), ERROR_SUCCESS);
        QCOMPARE(zvtest::runSelf(QStringLiteral("start"), {QStringLiteral("DEMO")}).exitCode, 0);
        // Start-pending for 200 ms of the machine clock, then running: found without any call of ours.
        QVERIFY(zvtest::waitUntil([&] { return w.calls == 1; }, 20000));
        QCOMPARE(w.state, SERVICE_RUNNING);
        CloseServiceHandle(s);
    }

    void enumerationResumes()
    {
        std::vector<ENUM_SERVICE_STATUS_PROCESSW> chunk;
        QStringList seen;
        // Has to begin at 0 and then be passed back untouched, as it carries the position from one
        // call to the next.
        quint32 resume = 0;
        quint32 needed = 0;
        quint32 returned = 0;
        int calls = 0;
        for (;;) {
            ++calls;
            // False is the normal result while services remain. The entries of such a partial
            // chunk are valid and are collected before the error is looked at.
            const bool done = EnumServicesStatusExW(m_manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_ACTIVE,
                                                    &chunk, 200, &needed, &returned, &resume);
            QCOMPARE(returned, quint32(chunk.size()));
            for (const auto& e : chunk) {
                seen.append(e.lpServiceName);
                QCOMPARE(e.ServiceStatusProcess.dwCurrentState, SERVICE_RUNNING);
                QVERIFY(e.ServiceStatusProcess.dwProcessId != 0);
            }
            if (done)
                break;
            QCOMPARE(GetLastError(), ERROR_MORE_DATA);
            // The limit of 10 calls ends the loop if the position should stop moving on.
            QVERIFY(needed > 0 && calls < 10);
        }
        // More than one call shows that 200 bytes did not hold the whole list, so resuming was
        // really put to use.
        QVERIFY(calls > 1);
        // Comparing the whole list catches services lost or repeated where one chunk ends and the
        // next begins.
        QCOMPARE(seen, (QStringList{QStringLiteral("Dhcp"), QStringLiteral("Dnscache"), QStringLiteral("LanmanWorkstation"),
                                    QStringLiteral("NlaSvc"), QStringLiteral("WlanSvc")}));

        // This handle has only the connect right, so even a large buffer is refused.
        SC_HANDLE plain = OpenSCManagerW(QString(), QString(), SC_MANAGER_CONNECT);
        QVERIFY(!EnumServicesStatusExW(plain, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_ACTIVE, &chunk, 262144, &needed,
                                       &returned, &resume));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        CloseServiceHandle(plain);
    }

    void fasterClock()
    {
        sim::setClockRate(20);
        const quint64 before = GetTickCount64();
        QElapsedTimer host;
        host.start();
        Sleep(2000);
        QVERIFY(host.elapsed() < 1000);
        QVERIFY(GetTickCount64() - before >= 1900);
        // Service delays follow the machine clock too.
        sim::createService(QStringLiteral("Demo"), QStringLiteral("C:\\demo.exe"), SERVICE_WIN32_OWN_PROCESS);
        sim::setServiceStartBehaviour(QStringLiteral("Demo"), 4000);
        SC_HANDLE s = OpenServiceW(m_manager, QStringLiteral("Demo"), SERVICE_START | SERVICE_QUERY_STATUS);
        QVERIFY(StartServiceW(s));
        QVERIFY(zvtest::waitUntil([&] { return status(s).dwCurrentState == SERVICE_RUNNING; }, 20000));
        CloseServiceHandle(s);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    // Opened by init() and closed by cleanup(); a test may use it but must not close it.
    SC_HANDLE m_manager = nullptr;
};

// No display is needed; the core application's event loop is enough to deliver the queued
// callbacks.
QTEST_GUILESS_MAIN(TestScm)
#include "tst_winapi_scm.moc"

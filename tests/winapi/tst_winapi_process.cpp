#include "testenv.h"
#include "waituntil.h"
#include "winapi/process.h"
#include "winapi/sim/control.h"
#include "winapi/sim/event_internal.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace winapi;

class TestProcess : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    // Identity of a process: creation time, parent, both path forms, id from the handle.
    void identity()
    {
        const quint64 t0 = sim::fileTimeNow();
        const quint32 parent = sim::startProcess({QStringLiteral("C:\\Apps\\parent.exe")});
        const quint32 child = sim::startProcess({QStringLiteral("C:\\Apps\\child.exe"), parent, 0, 0, false});
        QCOMPARE(sim::processInfo(child).parentId, parent);

        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, false, parent);
        HANDLE c = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, false, child);
        QVERIFY(p && c);
        QCOMPARE(GetProcessId(c), child);
        FILETIME pc, pe, cc, ce;
        QVERIFY(GetProcessTimes(p, &pc, &pe, nullptr, nullptr));
        QVERIFY(GetProcessTimes(c, &cc, &ce, nullptr, nullptr));
        QVERIFY(fileTimeValue(pc) >= t0);
        QCOMPARE(CompareFileTime(&pc, &cc), -1); // created one after the other
        // Exact to the 100-ns unit, beyond the integers a double holds, so close creations stay apart.
        const quint64 odd = t0 - t0 % 16 + 3;
        QCOMPARE(sim::processInfo(sim::startProcess({QStringLiteral("C:\\Apps\\n.exe"), 0, odd, 0, false})).creationTime, odd);
        QCOMPARE(fileTimeValue(ce), quint64(0));

        QString path;
        quint32 size = 2048;
        QVERIFY(QueryFullProcessImageNameW(c, 0, &path, &size));
        QCOMPARE(path, QStringLiteral("C:\\Apps\\child.exe"));
        QVERIFY(GetProcessImageFileNameW(c, &path, 2048) > 0);
        QCOMPARE(path, QStringLiteral("\\Device\\HarddiskVolume3\\Apps\\child.exe"));
        QCOMPARE(GetProcessImageFileNameW(c, &path, 8), 8u); // cut, as Windows does
        QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

        QVERIFY(CloseHandle(p));
        QVERIFY(CloseHandle(c));
        QCOMPARE(sim::openProcessHandles(), 0);
        QCOMPARE(sim::openEventEntries(), 0);
    }

    // The handle is signalled when the process ends; a reused pid is a different process.
    void exitAndReuse()
    {
        const quint32 pid = sim::startProcess({QStringLiteral("C:\\Apps\\a.exe")});
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, false, pid);
        EventNotifier notifier(h);
        QSignalSpy exited(&notifier, &EventNotifier::activated);
        QTest::qWait(20);
        QCOMPARE(exited.count(), 0);
        QVERIFY(sim::endProcess(pid));
        QVERIFY(zvtest::waitUntil([&] { return exited.count() == 1; }, 20000));
        QVERIFY(!OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, false, pid));

        const quint32 again = sim::startProcess({QStringLiteral("C:\\Apps\\b.exe"), 0, 0, pid});
        QCOMPARE(again, pid);
        HANDLE h2 = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, false, pid);
        FILETIME oldC, oldE, newC, newE;
        QVERIFY(GetProcessTimes(h, &oldC, &oldE, nullptr, nullptr));
        QVERIFY(GetProcessTimes(h2, &newC, &newE, nullptr, nullptr));
        QVERIFY(fileTimeValue(oldE) != 0);       // the old handle still names the ended process
        QCOMPARE(CompareFileTime(&oldC, &newC), -1);
        QCOMPARE(exited.count(), 1);             // the newcomer does not signal the old handle again
        CloseHandle(h2);
        CloseHandle(h);
        QCOMPARE(sim::openProcessHandles(), 0);
        QCOMPARE(sim::openEventEntries(), 0);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_winapi_process.moc"

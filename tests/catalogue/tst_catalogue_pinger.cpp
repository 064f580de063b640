#include "catalogue/pingservice.h"
#include "catalogue/serverscontroller.h"
#include "testenv.h"
#include "catalogue/vpnserver.h"

#include "winapi/sim/control.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

using winapi::sim::ScriptedEcho;

class TestCataloguePinger : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir.reset(new zvtest::TestWorkDir); }
    void cleanup()
    {
        winapi::sim::clearEchoScripts();
        // The PingService of a test is a local variable and is already destroyed here, so no
        // pinger still holds these pointers when the servers go.
        qDeleteAll(m_servers);
        m_servers.clear();
        m_dir.reset();
    }

    void startWithoutServers();
    void realEchoesGiveFigures();
    void queueOfThree();
    void roundOf200Loopback();
    void unusableAddressesSkipped();
    void startTwiceWhileRunning();
    void stopDuringEcho();
    void queueSlots();
    void answersWithoutEntry();
    void noReplyMovesOnAtOnce();
    void quietStatusWaitsForGuardTimer();
    void replacedListNeverTouched();

private:
    // An empty address leaves the server without any public IP, which is the case
    // unusableAddressesSkipped() needs. The server belongs to m_servers, so a test must not delete
    // it.
    VPNServer* server(int id, const QString& address)
    {
        auto* s = new VPNServer;
        s->setId(id);
        if (!address.isEmpty())
            s->setPublicIps({QHostAddress(address)});
        m_servers.append(s);
        return s;
    }
    QHash<int, VPNServer*> loopbackServers(int count, int firstId = 1)
    {
        QHash<int, VPNServer*> map;
        for (int i = 0; i < count; ++i)
            map.insert(firstId + i, server(firstId + i, QString("127.0.0.%1").arg(i + 1)));
        return map;
    }

    QScopedPointer<zvtest::TestWorkDir> m_dir;
    QList<VPNServer*> m_servers;
};

void TestCataloguePinger::startWithoutServers()
{
    PingService p;
    QSignalSpy running(&p, &PingService::runningChanged);
    QSignalSpy queued(&p, &PingService::addedToQueue);
    p.start();
    QVERIFY(!p.running());
    QCOMPARE(running.count(), 0);
    QCOMPARE(queued.count(), 0);
}

void TestCataloguePinger::realEchoesGiveFigures()
{
    VPNServer* s = server(1, "127.0.0.1");
    PingService p;
    p.setServers({{1, s}});
    for (int round = 0; round < 4; ++round) {
        p.start();
        QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    }
    Ping* ping = s->pingData();
    QCOMPARE(ping->sampleList().size(), 4);
    QVERIFY(ping->minimum() <= ping->average() && ping->average() <= ping->maximum());
    QVERIFY(ping->maximum() < 1000);
    QCOMPARE(ping->signal(), 3); // loopback answers in well under a millisecond
}

void TestCataloguePinger::queueOfThree()
{
    PingService p;
    p.setServers(loopbackServers(3));
    QSignalSpy running(&p, &PingService::runningChanged);
    QSignalSpy finished(&p, &PingService::pingingFinished);
    QSignalSpy queued(&p, &PingService::addedToQueue);
    p.start();
    QVERIFY(p.running());
    QCOMPARE(queued.count(), 1);
    QCOMPARE(queued.first().first().toInt(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QCOMPARE(finished.count(), 3);
    QCOMPARE(running.count(), 2); // on, then off once the queue is empty
    QList<int> ids;
    for (const QList<QVariant>& args : qAsConst(finished))
        ids.append(args.first().toInt());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int>{1, 2, 3}));
    for (VPNServer* s : qAsConst(m_servers))
        QCOMPARE(s->pingData()->sampleList().size(), 1);
}

void TestCataloguePinger::roundOf200Loopback()
{
    PingService p;
    p.setServers(loopbackServers(200));
    QSignalSpy finished(&p, &PingService::pingingFinished);
    QElapsedTimer t;
    t.start();
    p.start();
    // The limit for all 200 servers is a single echo timeout. One lost answer that had to wait for
    // the guard timer would use it up.
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), PingService::EchoTimeoutMs);
    const qint64 took = t.elapsed();
    QVERIFY2(took < PingService::EchoTimeoutMs / 2, qPrintable(QString("round took %1 ms").arg(took)));
    QCOMPARE(finished.count(), 200);
    for (VPNServer* s : qAsConst(m_servers)) {
        QVERIFY2(s->pingData()->hasSamples(), qPrintable(s->publicIPList().value(0)));
        QCOMPARE(s->pingData()->signal(), 3);
    }
}

void TestCataloguePinger::unusableAddressesSkipped()
{
    PingService p;
    // An IPv6 address, no address at all and the null address: none is a destination that an IPv4
    // echo can be sent to.
    p.setServers({{1, server(1, "::1")}, {2, server(2, "")}, {3, server(3, "0.0.0.0")}});
    QSignalSpy finished(&p, &PingService::pingingFinished);
    QElapsedTimer t;
    t.start();
    p.start();
    QVERIFY(!p.running()); // all skipped at once, without waiting
    QVERIFY(t.elapsed() < 1000);
    QCOMPARE(finished.count(), 0);
    for (VPNServer* s : qAsConst(m_servers))
        QVERIFY(!s->pingData()->hasSamples());
}

void TestCataloguePinger::startTwiceWhileRunning()
{
    ScriptedEcho slow;
    slow.delayMs = 100;
    for (int i = 1; i <= 3; ++i)
        winapi::sim::scriptEcho(QString("127.0.0.%1").arg(i), slow);
    PingService p;
    p.setServers(loopbackServers(3));
    QSignalSpy queued(&p, &PingService::addedToQueue);
    winapi::sim::clearCallLog();
    p.start();
    p.start(); // queues nothing more, sends one more echo now
    QCOMPARE(queued.count(), 1);
    QCOMPARE(winapi::sim::callLog().filter("IcmpSendEcho2").size(), 2);
    QCOMPARE(p.isInQueue(m_servers.at(0)->id()) + p.isInQueue(m_servers.at(1)->id()) + p.isInQueue(m_servers.at(2)->id()), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
}

void TestCataloguePinger::stopDuringEcho()
{
    ScriptedEcho slow;
    slow.delayMs = 100;
    winapi::sim::scriptEcho("127.0.0.1", slow, 1);
    PingService p;
    const auto map = loopbackServers(1);
    p.setServers(map);
    p.start();
    QVERIFY(p.running());
    p.stop();
    QVERIFY(!p.running());
    QTest::qWait(300);
    QVERIFY(!map.value(1)->pingData()->hasSamples()); // the late answer is dropped

    QSignalSpy queued(&p, &PingService::addedToQueue);
    p.start();
    QCOMPARE(queued.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QVERIFY(map.value(1)->pingData()->hasSamples());
}

void TestCataloguePinger::queueSlots()
{
    PingService p;
    p.setServers(loopbackServers(2));
    QSignalSpy queued(&p, &PingService::addedToQueue);
    p.addToQueue(99); // not in the list
    QCOMPARE(queued.count(), 0);
    p.addToQueue(2);
    p.addToQueue(2); // already queued
    QCOMPARE(queued.count(), 1);
    QCOMPARE(p.isInQueue(2), 1);
    QCOMPARE(p.isInQueue(1), 0);
    QVERIFY(!p.running()); // queueing does not start pinging
}

void TestCataloguePinger::answersWithoutEntry()
{
    // The answer comes from another address than the one pinged: it names no server, and id 0 (a real id
    // here) is not credited with it.
    ScriptedEcho elsewhere;
    elsewhere.replyAddress = "127.0.0.250";
    winapi::sim::scriptEcho("127.0.0.9", elsewhere);
    VPNServer* zero = server(0, "127.0.0.1");
    VPNServer* nine = server(9, "127.0.0.9");
    PingService p;
    p.setServers({{9, nine}});
    QSignalSpy finished(&p, &PingService::pingingFinished);
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    QVERIFY(!nine->pingData()->hasSamples());

    p.setServers({{0, zero}, {9, nine}});
    finished.clear();
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QCOMPARE(zero->pingData()->sampleList().size(), 1); // its own echo only
    QVERIFY(!nine->pingData()->hasSamples());
}

void TestCataloguePinger::noReplyMovesOnAtOnce()
{
    ScriptedEcho lost;
    lost.answered = false;
    lost.status = winapi::IP_REQ_TIMED_OUT;
    lost.delayMs = 50;
    winapi::sim::scriptEcho("127.0.0.1", lost);
    PingService p;
    const auto map = loopbackServers(2);
    p.setServers(map);
    QSignalSpy finished(&p, &PingService::pingingFinished);
    QElapsedTimer t;
    t.start();
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(finished.count(), 2);
    QVERIFY(!map.value(1)->pingData()->hasSamples());
    QVERIFY(map.value(2)->pingData()->hasSamples());
}

void TestCataloguePinger::quietStatusWaitsForGuardTimer()
{
    // An unreachable status inside a reply reports nothing; the guard timer moves the queue on.
    ScriptedEcho unreachable;
    unreachable.status = winapi::IP_DEST_HOST_UNREACHABLE;
    unreachable.replyAddress = "127.0.0.254";
    winapi::sim::scriptEcho("127.0.0.1", unreachable);
    PingService p;
    const auto map = loopbackServers(2);
    p.setServers(map);
    QElapsedTimer t;
    t.start();
    p.start();
    // Whichever server is pinged first, the one with the unreachable status holds the queue, so
    // the pinger has to be running still after this wait.
    QTest::qWait(500);
    QVERIFY(p.running());
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), PingService::EchoTimeoutMs + 3000);
    // Timers may fire slightly early, hence the 100 ms of slack.
    QVERIFY(t.elapsed() >= PingService::EchoTimeoutMs - 100);
    QVERIFY(!map.value(1)->pingData()->hasSamples());
    QVERIFY(map.value(2)->pingData()->hasSamples());
}

void TestCataloguePinger::replacedListNeverTouched()
{
    // An echo of the old list is still in flight when a new list with the same id arrives.
    ScriptedEcho slow;
    slow.delayMs = 150;
    winapi::sim::scriptEcho("127.0.0.1", slow, 1);
    ServersController c;
    const QByteArray list = "<servers><s><id>1</id><country_code>DE</country_code><name_en>Germany, A</name_en>"
                            "<public_ips><ip>127.0.0.1</ip></public_ips><services><ovpn_tcp/><ovpn_udp/></services>"
                            "</s></servers>";
    c.processServersData(list);
    QVERIFY(c.pingService()->running());
    QPointer<VPNServer> old = c.serverById(1);
    c.resetServers();
    // Deferred deletions are carried out here by hand, so that the old server is really gone while
    // its echo is still pending. The QPointer turns null to prove it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    // The connection drops and the pinger is started again before the next list: nothing to reach.
    c.pingService()->start();
    QVERIFY(!c.pingService()->running());

    ScriptedEcho never;
    never.answered = false;
    never.status = winapi::IP_REQ_TIMED_OUT;
    never.delayMs = 5000;
    // The new echo must not produce a sample of its own within the test. Any sample found on the
    // new server could then only come from the old echo.
    winapi::sim::scriptEcho("127.0.0.1", never, 1);
    c.processServersData(list);
    VPNServer* fresh = c.serverById(1);
    QTest::qWait(400); // the old echo's answer arrives now
    QVERIFY(!fresh->pingData()->hasSamples());
    // The 5000 ms echo is still pending, so the pinger is stopped before the controller goes out
    // of scope.
    c.pingService()->stop();
}

QTEST_GUILESS_MAIN(TestCataloguePinger)
#include "tst_catalogue_pinger.moc"

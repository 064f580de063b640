/*
 * Makes opening the ICMP handle fail, then checks that single echoes return null and that a
 * PingService run over three servers is over by the time start() returns. The failure has to be
 * injected before the first send(), because the outcome of opening is kept for later sends.
 */
#include "catalogue/pingservice.h"
#include "testenv.h"
#include "catalogue/vpnserver.h"
#include "catalogue/winicmpecho.h"

#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

// The process's ICMP handle cannot be opened: its own process, since the handle is opened once per run.
class TestCatalogueIcmpOff : public QObject
{
    Q_OBJECT
private slots:
    void everyEchoFailsAndNothingWaits();
};

void TestCatalogueIcmpOff::everyEchoFailsAndNothingWaits()
{
    zvtest::TestWorkDir dir;
    winapi::sim::failCall("IcmpCreateFile", winapi::ERROR_ACCESS_DENIED, -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open ICMP: 5 \"Access is denied.\""));
    for (int i = 0; i < 3; ++i) {
        QTest::ignoreMessage(QtDebugMsg, "Can't send ICMP echo - ICMP handle couldn't be opened");
        QVERIFY(WinIcmpEcho::send(QHostAddress("127.0.0.1").toIPv4Address(), 10000, 32).isNull());
    }
    // Opened once: no retry on later sends.
    QCOMPARE(winapi::sim::callLog().filter("IcmpCreateFile").size(), 1);

    QList<VPNServer*> servers;
    QHash<int, VPNServer*> map;
    for (int i = 1; i <= 3; ++i) {
        auto* s = new VPNServer(this);
        s->setId(i);
        s->setPublicIps({QHostAddress(QString("127.0.0.%1").arg(i))});
        map.insert(i, s);
        servers.append(s);
    }
    PingService pinger;
    QSignalSpy running(&pinger, &PingService::runningChanged);
    QSignalSpy finished(&pinger, &PingService::pingingFinished);
    pinger.setServers(map);
    pinger.start();
    QVERIFY(!pinger.running());
    // One change to running and one back, both before start() returns, as no event loop has run in
    // between. Such a run doesn't count as finished, so pingingFinished stays silent.
    QCOMPARE(running.count(), 2);
    QCOMPARE(finished.count(), 0);
    // An echo that couldn't be sent leaves no sample, so the server still counts as unmeasured.
    for (VPNServer* s : servers)
        QVERIFY(!s->pingData()->hasSamples());
}

QTEST_GUILESS_MAIN(TestCatalogueIcmpOff)
#include "tst_catalogue_icmpoff.moc"

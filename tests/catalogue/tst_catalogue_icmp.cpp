#include "catalogue/winicmpecho.h"

#include "winapi/icmp.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using winapi::sim::ScriptedEcho;

namespace {

quint32 addr(const char* text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

constexpr uint AllBits = 0xFFFFFFFFu;

} // namespace

class TestCatalogueIcmp : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each data row as well, even a failed one, so a script or failure left
    // over from one case can't change the next.
    void cleanup()
    {
        winapi::sim::clearEchoScripts();
        winapi::sim::clearFailures();
        winapi::sim::setEchoSocket(winapi::sim::EchoSocket::Auto);
    }

    void realEchoLoopback_data();
    void realEchoLoopback();
    void scriptedOutcomes_data();
    void scriptedOutcomes();
    void startFailuresGiveNull_data();
    void startFailuresGiveNull();
    void noSocketFailsAtOnce();
    void facade();
};

void TestCatalogueIcmp::realEchoLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("127.0.0.1") << "127.0.0.1";
    QTest::newRow("127.0.0.77") << "127.0.0.77";
}

void TestCatalogueIcmp::realEchoLoopback()
{
    QFETCH(QString, address);
    // Earlier rows may already have raised the counter, so only the difference made by this send
    // is checked.
    const int sentBefore = winapi::sim::realEchoesSent();
    const quint32 target = QHostAddress(address).toIPv4Address();
    // The object goes away by itself after reporting. A QPointer turns null at that moment, where
    // a plain pointer would dangle.
    QPointer<WinIcmpEcho> echo = WinIcmpEcho::send(target, WinIcmpEcho::DefaultTimeoutMs, 32);
    QVERIFY(echo);
    // The spies can only be attached once send() has returned, so this relies on no signal being
    // emitted inside send(); such a signal would go uncounted.
    QSignalSpy reply(echo.data(), &WinIcmpEcho::receivedReply);
    QSignalSpy error(echo.data(), &WinIcmpEcho::receivedError);
    QVERIFY(reply.wait(5000));
    QCOMPARE(reply.first().at(0).toUInt(), target);
    QVERIFY(reply.first().at(1).toULongLong() < 1000);
    QTRY_VERIFY(echo.isNull()); // reports once, then it is gone
    // Counted only after the object is gone, when no further signal can come. Right after wait() a
    // second report could still be under way.
    QCOMPARE(reply.count(), 1);
    QCOMPARE(error.count(), 0);
    QCOMPARE(winapi::sim::realEchoesSent(), sentBefore + 1);
}

// The first four columns describe what the simulator answers, the last three what WinIcmpEcho must
// make of it. With an empty "from", the reply is expected from the echoed address, 127.0.0.9. A
// warning that starts with ^ is used as a regular expression, any other is matched as literal
// text.
void TestCatalogueIcmp::scriptedOutcomes_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("replies");
    QTest::addColumn<QString>("signal"); // "reply", "error" or "none"
    QTest::addColumn<uint>("signalAddress");
    QTest::addColumn<QString>("warning");

    QTest::newRow("success") << true << uint(winapi::IP_SUCCESS) << "" << 1 << "reply" << addr("127.0.0.9") << "";
    QTest::newRow("two replies") << true << uint(winapi::IP_SUCCESS) << "" << 2 << "reply" << addr("127.0.0.9")
                                 << "Received 2 responses to ICMP echo, expected 1";
    QTest::newRow("timed out") << false << uint(winapi::IP_REQ_TIMED_OUT) << "" << 0 << "error" << AllBits << "";
    QTest::newRow("no reply, other error") << false << uint(winapi::IP_GENERAL_FAILURE) << "" << 0 << "error" << AllBits
                                           << "^Couldn't parse ICMP echo reply status: 11050 - possible messages: \"General failure.\" /";
    // The unreachable replies end the echo without either signal, so a caller learns of them only
    // from the object's disappearance.
    QTest::newRow("host unreachable") << true << uint(winapi::IP_DEST_HOST_UNREACHABLE) << "127.0.0.254" << 1 << "none"
                                      << 0u << "";
    QTest::newRow("net unreachable") << true << uint(winapi::IP_DEST_NET_UNREACHABLE) << "127.0.0.254" << 1 << "none"
                                     << 0u << "";
    QTest::newRow("ttl expired") << true << uint(winapi::IP_TTL_EXPIRED_TRANSIT) << "127.0.0.254" << 1 << "error"
                                 << addr("127.0.0.254")
                                 << "Received error from ICMP echo to \"127.0.0.254\" - 11013 - \"TTL expired in transit.\"";
}

void TestCatalogueIcmp::scriptedOutcomes()
{
    QFETCH(bool, answered);
    QFETCH(uint, status);
    QFETCH(QString, from);
    QFETCH(int, replies);
    QFETCH(QString, signal);
    QFETCH(uint, signalAddress);
    QFETCH(QString, warning);

    ScriptedEcho script;
    script.answered = answered;
    script.status = status;
    script.replyAddress = from;
    script.replies = replies;
    // The same 17 is expected in the reply signal and in the per-reply warnings, which shows that
    // the scripted time is passed on unchanged.
    script.roundTripTime = 17;
    winapi::sim::scriptEcho("127.0.0.9", script);
    const int sentBefore = winapi::sim::realEchoesSent();

    // Has to be set before the send. QtTest fails the case if an ignored message never appears, so
    // the warning is required and not merely tolerated.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning.startsWith('^') ? warning : QRegularExpression::escape(warning)));
    if (replies > 1) {
        // Each reply is listed in a warning of its own, numbered from 0, so two replies need "- 0
        // -" and "- 1 -".
        for (int i = 0; i < replies; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("^- %1 - \"127.0.0.9\" - status: 0 - rtt: 17").arg(i)));
    }
    // Room for two replies only without payload.
    QPointer<WinIcmpEcho> echo = WinIcmpEcho::send(addr("127.0.0.9"), 10000, replies > 1 ? 0 : 32);
    QVERIFY(echo);
    QSignalSpy reply(echo.data(), &WinIcmpEcho::receivedReply);
    QSignalSpy error(echo.data(), &WinIcmpEcho::receivedError);
    // Waits for the object to vanish and not for a signal, since the unreachable rows emit none.
    // The spies outlive the object and keep what they recorded.
    QTRY_VERIFY(echo.isNull());

    QCOMPARE(reply.count(), signal == "reply" ? 1 : 0);
    QCOMPARE(error.count(), signal == "error" ? 1 : 0);
    if (signal == "reply") {
        QCOMPARE(reply.first().at(0).toUInt(), signalAddress);
        QCOMPARE(reply.first().at(1).toULongLong(), 17ull);
    } else if (signal == "error") {
        QCOMPARE(error.first().at(0).toUInt(), signalAddress);
        QCOMPARE(error.first().at(1).toUInt(), status);
    }
    QCOMPARE(winapi::sim::realEchoesSent(), sentBefore); // nothing went on the wire
}

void TestCatalogueIcmp::startFailuresGiveNull_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<uint>("code");
    QTest::newRow("event") << "CreateEvent" << uint(winapi::ERROR_NOT_ENOUGH_MEMORY);
    // Not ERROR_IO_PENDING: the echo never started and will never signal, so it must not be reported as under way.
    QTest::newRow("send") << "IcmpSendEcho2" << uint(winapi::ERROR_INVALID_PARAMETER);
    QTest::newRow("send, no resources") << "IcmpSendEcho2" << uint(winapi::IP_NO_RESOURCES);
}

void TestCatalogueIcmp::startFailuresGiveNull()
{
    QFETCH(QString, call);
    QFETCH(uint, code);
    // The failure is limited to one call, so the second send() below goes through again.
    winapi::sim::failCall(call, code, 1);
    QVERIFY(WinIcmpEcho::send(addr("127.0.0.1"), 10000, 32).isNull());
    // The next echo starts as usual.
    QPointer<WinIcmpEcho> echo = WinIcmpEcho::send(addr("127.0.0.1"), 10000, 32);
    QVERIFY(echo);
    QSignalSpy reply(echo.data(), &WinIcmpEcho::receivedReply);
    QVERIFY(reply.wait(5000));
}

void TestCatalogueIcmp::noSocketFailsAtOnce()
{
    // Where the process may open no ICMP socket, every real echo fails when it is sent, and nothing waits.
    winapi::sim::setEchoSocket(winapi::sim::EchoSocket::None);
    // Requires the warning at least once; a repeat from the later sends would be printed without
    // failing the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ICMP echo unavailable"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 3; ++i)
        QVERIFY(WinIcmpEcho::send(addr("127.0.0.1"), 10000, 32).isNull());
    // Three sends that sat out their timeout of 10000 ms would take 30 seconds, so less than one
    // second shows that none of them waited.
    QVERIFY(t.elapsed() < 1000);

    // Scripted addresses still answer without a socket.
    winapi::sim::scriptEcho("127.0.0.3", ScriptedEcho{});
    QPointer<WinIcmpEcho> echo = WinIcmpEcho::send(addr("127.0.0.3"), 10000, 32);
    QVERIFY(echo);
    QSignalSpy reply(echo.data(), &WinIcmpEcho::receivedReply);
    QVERIFY(reply.wait(2000));

    // The unprivileged datagram socket: it works where the kernel allows it, and fails at once elsewhere.
    winapi::sim::setEchoSocket(winapi::sim::EchoSocket::Datagram);
    QPointer<WinIcmpEcho> dgram = WinIcmpEcho::send(addr("127.0.0.1"), 10000, 32);
    // A null result passes; only an echo that did start has to be answered.
    if (dgram) {
        QSignalSpy dgramReply(dgram.data(), &WinIcmpEcho::receivedReply);
        QVERIFY(dgramReply.wait(5000));
        QCOMPARE(dgramReply.first().at(0).toUInt(), addr("127.0.0.1"));
    }
}

void TestCatalogueIcmp::facade()
{
    const winapi::HANDLE icmp = winapi::IcmpCreateFile();
    QVERIFY(icmp != winapi::INVALID_HANDLE_VALUE);
    const winapi::HANDLE ev = winapi::CreateEventW(false, false);
    QVERIFY(ev);

    // A buffer without room for one reply is refused.
    QByteArray small(20, '\0');
    QCOMPARE(winapi::IcmpSendEcho2(icmp, ev, nullptr, qToBigEndian(addr("127.0.0.1")), QByteArray(32, '\0'), nullptr,
                                   &small, 1000),
             0u);
    QCOMPARE(winapi::GetLastError(), winapi::IP_BUF_TOO_SMALL);

    // Before completion the buffer holds no reply and no error.
    QByteArray buffer(32 + 44, '\0');
    QList<winapi::IcmpEchoReply> replies;
    QCOMPARE(winapi::IcmpParseReplies(buffer, &replies), 0u);
    QCOMPARE(winapi::GetLastError(), winapi::ERROR_SUCCESS);

    // An APC routine instead of an event runs on this thread once the buffer is filled.
    bool apcRan = false;
    QCOMPARE(winapi::IcmpSendEcho2(icmp, 0, [&] { apcRan = true; }, qToBigEndian(addr("127.0.0.1")),
                                   QByteArray(32, 'x'), nullptr, &buffer, 5000),
             0u);
    QCOMPARE(winapi::GetLastError(), winapi::ERROR_IO_PENDING);
    QTRY_VERIFY_WITH_TIMEOUT(apcRan, 20000);
    QCOMPARE(winapi::IcmpParseReplies(buffer, &replies), 1u);
    QCOMPARE(qFromBigEndian(replies.first().address), addr("127.0.0.1"));
    QCOMPARE(replies.first().status, winapi::IP_SUCCESS);

    // Closing the ICMP handle drops what is still pending: the event is never signalled.
    ScriptedEcho slow;
    slow.delayMs = 50;
    winapi::sim::scriptEcho("127.0.0.4", slow);
    winapi::EventNotifier notifier(ev);
    QSignalSpy activated(&notifier, &winapi::EventNotifier::activated);
    QCOMPARE(winapi::IcmpSendEcho2(icmp, ev, nullptr, qToBigEndian(addr("127.0.0.4")), QByteArray(32, '\0'), nullptr,
                                   &buffer, 1000),
             0u);
    QVERIFY(winapi::IcmpCloseHandle(icmp));
    QVERIFY(!activated.wait(300));
    QVERIFY(!winapi::IcmpCloseHandle(icmp));
    QVERIFY(winapi::CloseHandle(ev));
    QVERIFY(!winapi::CloseHandle(ev));

    // IP Helper texts, and the system text when the IP Helper has none.
    QString text;
    quint32 size = 1023;
    QCOMPARE(winapi::GetIpErrorString(winapi::IP_REQ_TIMED_OUT, &text, &size), winapi::NO_ERROR);
    QCOMPARE(text, QString("Request timed out."));
    QCOMPARE(size, quint32(text.size()));
    size = 4;
    QCOMPARE(winapi::GetIpErrorString(winapi::IP_REQ_TIMED_OUT, &text, &size), winapi::ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(WinIcmpEcho::ipErrorText(winapi::IP_DEST_HOST_UNREACHABLE), QString("Destination host unreachable."));
    QCOMPARE(WinIcmpEcho::ipErrorText(winapi::ERROR_ACCESS_DENIED), QString("Access is denied."));
}

QTEST_GUILESS_MAIN(TestCatalogueIcmp)
#include "tst_catalogue_icmp.moc"

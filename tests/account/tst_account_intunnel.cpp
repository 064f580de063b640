#include "accounttestbed.h"
#include "core/appsettings.h"
#include "fakebackend.h"
#include "fakeintunnelapi.h"
#include "core/logswriter.h"
#include "backend/request.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "backend/requests/statisticsrequest.h"
#include "testenv.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace zvtest;

namespace {

const QString kCode = QStringLiteral("202600001234");
const QByteArray kSession = "sess-0c4f7e21";

} // namespace

// The in-tunnel session against the local stand-in for a server's tunnel API.
class TestAccountInTunnel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountTestBed> m_bed;
    std::unique_ptr<FakeInTunnelApi> m_tunnel;
    std::unique_ptr<MessageCapture> m_messages;
    FakeBackend* m_backend = nullptr;
    // Points into m_bed. Its connectionStatus is how a test tells the controller whether the VPN
    // is up: 2 for connected, 0 for disconnected.
    AccountLinksRecorder* m_links = nullptr;

    std::unique_ptr<SettingsController> makeController()
    {
        auto controller = std::make_unique<SettingsController>(nullptr, m_links->links());
        // The log texts speak of one minute; 200 ms after a refused answer and 100 ms after a
        // network failure keep the tests short. Waits elsewhere depend on these values, so change
        // them together.
        controller->authRetryTimer()->setInterval(200);
        controller->authNetworkRetryTimer()->setInterval(100);
        // The construction's own requests are answered before the test goes on.
        SettingsController* c = controller.get();
        // Waits for both the public address and the start country. Otherwise a late answer from
        // construction could disturb the request counts and state changes that tests record
        // afterwards.
        QTest::qWaitFor([c] { return c->ipInfo()->state() == IpInfo::Available && !c->startCountry().isEmpty(); });
        return controller;
    }

    // What AppCore does when the connection controller reports connected and disconnected.
    void connectVpn(SettingsController& c)
    {
        // The status has to be set before auth(), which sends nothing while the VPN is not
        // connected.
        m_links->connectionStatus = 2;
        c.auth();
        c.updateIP();
    }
    void disconnectVpn(SettingsController& c)
    {
        // The status drops first, so the address found by updateIP() is not selected again.
        // Clearing the cookie ends the session and empties the private addresses.
        m_links->connectionStatus = 0;
        c.setAuthCookie(QString());
        c.updateIP();
        c.setCurrentSelectedIP(QString());
    }
    void authorise(SettingsController& c)
    {
        connectVpn(c);
        QTRY_VERIFY(c.authorized());
        // running() is also false before the first statistics request starts, so the second
        // condition is needed to show that one was made and has finished. Tests can then send
        // their own request without overlapping it.
        QTRY_VERIFY(!c.statisticsRequest()->running() && !m_tunnel->requests(FakeInTunnelApi::Statistics).isEmpty());
    }

    void verifyNoSecretsLogged()
    {
        const QString logs = LogsWriter::instance()->savedLogs() + m_messages->text();
        QVERIFY2(!logs.contains(kCode), "the access code reached a log");
        QVERIFY2(!logs.contains(QString::fromLatin1(kSession)), "the session cookie reached a log");
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        SettingsCipher::initCrypto(QByteArray("tst_account_intunnel machine"));
    }

    void init()
    {
        m_bed = std::make_unique<AccountTestBed>();
        m_backend = &m_bed->backend;
        m_links = &m_bed->links;
        m_tunnel = std::make_unique<FakeInTunnelApi>();
        // The tunnel API must be listening before the bed starts, because start() is given its
        // address.
        QVERIFY(m_tunnel->listen());
        m_tunnel->setAccessCode(kCode);
        m_tunnel->setSessionCookie("PHPSESSID", kSession);
        m_tunnel->setPrivateIps({QStringLiteral("10.8.0.10"), QStringLiteral("10.8.0.11")});
        QVERIFY(m_bed->start(m_tunnel->address()));
        AppSettings::instance()->setCode(kCode);
        m_messages = std::make_unique<MessageCapture>();
    }

    void cleanup()
    {
        // Controllers are local to the test functions and are already destroyed here, so none
        // still uses the links or servers being released.
        m_messages.reset();
        m_tunnel.reset();
        m_bed.reset();
    }

    void noCodeSentWhileDisconnected()
    {
        auto c = makeController();
        c->auth();
        // Longer than the 200 ms retry interval, so a delayed attempt would be caught as well as
        // an immediate one.
        QTest::qWait(300);
        QVERIFY(m_tunnel->requests().isEmpty());
        QVERIFY(!c->authorized());
        QVERIFY(!LogsWriter::instance()->savedLogs().contains("Sending authentification request."));
    }

    void authorisationWithRetry()
    {
        m_tunnel->queueAuthAnswers({QByteArray(), QByteArray("Error: server busy")});
        auto c = makeController();
        QSignalSpy authorizedChanged(c.get(), &SettingsController::authorizedChanged);
        authorise(*c);

        const QList<RecordedRequest> auths = m_tunnel->requests(FakeInTunnelApi::Auth);
        QCOMPARE(auths.size(), 3);   // empty answer, error answer, accepted
        for (const RecordedRequest& r : auths) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.formValue("action"), QString("set"));
            // The access code is sent twice, as the form field "c" and as the "auth" cookie. After
            // authorisation the same cookie carries the session value instead.
            QCOMPARE(r.formValue("c"), kCode);
            QCOMPARE(r.cookies.value("auth"), kCode);
            QCOMPARE(r.cookies.value("path"), QString("/"));
        }
        // The two failed attempts must not emit the signal; it comes once, with the change to
        // authorised.
        QCOMPARE(authorizedChanged.size(), 1);

        const QString logs = LogsWriter::instance()->savedLogs();
        QVERIFY(logs.contains("Authentification request responce is empty. Sending authentification request after 1 minute."));
        QVERIFY(logs.contains("Error authentification. Sending authentification request after 1 minute."));
        QVERIFY(logs.contains("Authentification complete."));
        // The full stop in the search text matters: it leaves out the "Sending authentification
        // request after 1 minute." lines, so only the three real sends are counted.
        QCOMPARE(logs.count("Sending authentification request."), 3);
        verifyNoSecretsLogged();
    }

    void acceptedWithoutCookieIsRetried()
    {
        auto c = makeController();
        // An answer that claims success but sets no session cookie does not count as authorised.
        // The controller tries again, and the second, normal answer brings the cookie.
        m_tunnel->queueAuthAnswers({QByteArray("Authorized, but no cookie")});
        authorise(*c);
        QCOMPARE(m_tunnel->requests(FakeInTunnelApi::Auth).size(), 2);
    }

    void networkFailureRetriesOnlyWhileConnected()
    {
        FakeFault drop;
        drop.kind = FakeFault::Drop;
        // The fault drops the connection on the API path, so the shorter network retry timer is at
        // work here, not the one for refused answers.
        m_tunnel->server().setFault(QStringLiteral("/api.php"), drop);
        auto c = makeController();
        connectVpn(*c);
        QTRY_VERIFY(m_tunnel->requests(FakeInTunnelApi::Auth).size() >= 3);
        disconnectVpn(*c);
        // Lets an attempt already under way, or a 100 ms timer already running, come to an end
        // before the count is taken. The next 500 ms would hold about five more attempts if
        // retries went on.
        QTest::qWait(150);
        const int attempts = m_tunnel->requests(FakeInTunnelApi::Auth).size();
        QTest::qWait(500);
        QCOMPARE(m_tunnel->requests(FakeInTunnelApi::Auth).size(), attempts);
    }

    void privateAddresses()
    {
        m_tunnel->setPrivateIps({QStringLiteral("10.8.0.10")});
        auto c = makeController();
        QSignalSpy changed(c.get(), &SettingsController::privateIpsChanged);
        authorise(*c);
        QTRY_COMPARE(c->privateIps(), QStringList{"10.8.0.10"});

        const RecordedRequest stat = m_tunnel->requests(FakeInTunnelApi::Statistics).first();
        QCOMPARE(stat.method, QByteArray("GET"));
        QCOMPARE(stat.queryValue("out"), QString("js"));
        // Once authorised, requests identify themselves with the session cookie and no longer with
        // the access code.
        QCOMPARE(stat.cookies.value("auth"), QString::fromLatin1(kSession));

        // A second answer adds to the list until the authorisation changes.
        m_tunnel->setPrivateIps({QStringLiteral("10.8.0.11"), QStringLiteral("10.8.0.12")});
        c->statisticsRequest()->send();
        // One address from the first answer plus two new ones makes three, which shows that the
        // second answer did not replace the list.
        QTRY_COMPARE(c->privateIps().size(), 3);
        // The number of earlier signals is not fixed by the test, so the clearing is measured
        // against this count and must add exactly one.
        const int before = changed.size();
        c->setAuthCookie(QString());
        QVERIFY(c->privateIps().isEmpty());
        QCOMPARE(changed.size(), before + 1);
    }

    void setAddress_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("successful");
        QTest::addColumn<QString>("logLine");

        // Only the answer "OK" counts as success. An empty answer and unrecognised text share the
        // unknown-error message, while EXECUTING_ERROR has its own.
        QTest::newRow("OK") << QByteArray("OK") << true << "Successful setted Private IP.";
        QTest::newRow("EXECUTING_ERROR") << QByteArray("EXECUTING_ERROR") << false
                                         << "Executing error occured while setting Private IP. Try later.";
        QTest::newRow("empty") << QByteArray() << false << "Unknown error occured while setting Private IP. Try later.";
        QTest::newRow("other text") << QByteArray("Error: not permitted") << false
                                    << "Unknown error occured while setting Private IP. Try later.";
    }

    void setAddress()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, successful);
        QFETCH(QString, logLine);

        m_tunnel->setSetAddressAnswer(answer);
        auto c = makeController();
        authorise(*c);
        // While connected the first public address becomes the selected one.
        QTRY_COMPARE(c->currentSelectedIP(), QString("203.0.113.7"));
        const int publicIpRequests = m_backend->countTo("/api/myip.php");

        QSignalSpy completed(c.get(), &SettingsController::changeIPCompleted);
        QList<IpInfo::State> states;
        // Records every state passed through, because Checking may be over before a later look at
        // state() could see it.
        connect(c->ipInfo(), &IpInfo::stateChanged, this, [&] { states << c->ipInfo()->state(); });
        c->setCurrentIP(QStringLiteral("10.8.0.11"));
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).at(0).toBool(), successful);
        QVERIFY(LogsWriter::instance()->savedLogs().contains(logLine));

        const RecordedRequest set = m_tunnel->requests(FakeInTunnelApi::SetAddress).first();
        // The action goes in the URL query, while the rule itself (chain, destination and new
        // source address) goes in the form body.
        QCOMPARE(set.queryValue("action"), QString("set"));
        QCOMPARE(set.formValue("chain"), QString("snat"));
        QCOMPARE(set.formValue("dst"), QString("0.0.0.0/0"));
        QCOMPARE(set.formValue("to"), QString("10.8.0.11"));
        QCOMPARE(set.cookies.value("auth"), QString::fromLatin1(kSession));

        if (successful) {
            QCOMPARE(c->currentSelectedIP(), QString("10.8.0.11"));
            // The new outgoing address is looked up again.
            QTRY_COMPARE(m_backend->countTo("/api/myip.php"), publicIpRequests + 1);
            QTRY_COMPARE(c->ipInfo()->state(), IpInfo::Available);
            QVERIFY(states.contains(IpInfo::Checking));
        } else {
            // A refused change leaves the previously selected public address in place and starts
            // no new lookup, so no state change is recorded either.
            QCOMPARE(c->currentSelectedIP(), QString("203.0.113.7"));
            QTest::qWait(100);
            QCOMPARE(m_backend->countTo("/api/myip.php"), publicIpRequests);
            QVERIFY(states.isEmpty());
        }
        // The lambda refers to the local list states, which is destroyed before c because it was
        // declared later. Disconnecting here keeps a late state change from writing to it.
        disconnect(c->ipInfo(), nullptr, this, nullptr);
        verifyNoSecretsLogged();
    }

    void setAddressBeforeAuthorisation()
    {
        auto c = makeController();
        // The status says connected but auth() was not called, so there is no session cookie. That
        // alone must be enough to hold the request back.
        m_links->connectionStatus = 2;
        c->setCurrentIP(QStringLiteral("10.8.0.11"));
        QTest::qWait(200);
        QVERIFY(m_tunnel->requests(FakeInTunnelApi::SetAddress).isEmpty());
    }

    void sessionDroppedAfterDisconnect()
    {
        auto c = makeController();
        authorise(*c);
        // Both values are awaited first, so the checks after the disconnect show them being
        // cleared and not merely still empty.
        QTRY_COMPARE(c->privateIps().size(), 2);
        QTRY_COMPARE(c->currentSelectedIP(), QString("203.0.113.7"));

        QSignalSpy authorizedChanged(c.get(), &SettingsController::authorizedChanged);
        disconnectVpn(*c);
        QVERIFY(!c->authorized());
        QCOMPARE(authorizedChanged.size(), 1);
        QVERIFY(c->privateIps().isEmpty());
        QVERIFY(c->currentSelectedIP().isEmpty());
        QTRY_COMPARE(c->ipInfo()->state(), IpInfo::Available);
        QVERIFY(c->currentSelectedIP().isEmpty());   // not selected again while disconnected

        // Nothing of the old session is used any more.
        c->setCurrentIP(QStringLiteral("10.8.0.11"));
        QTest::qWait(200);
        QVERIFY(m_tunnel->requests(FakeInTunnelApi::SetAddress).isEmpty());
    }

    void pendingRetryStopsAtDisconnect()
    {
        m_tunnel->queueAuthAnswers({QByteArray()});
        auto c = makeController();
        // A longer interval than makeController() sets leaves time to see the timer running and to
        // disconnect before it fires.
        c->authRetryTimer()->setInterval(400);
        connectVpn(*c);
        QTRY_COMPARE(m_tunnel->requests(FakeInTunnelApi::Auth).size(), 1);
        QTRY_VERIFY(c->authRetryTimer()->isActive());
        disconnectVpn(*c);
        // Checked without a wait, so the timer must already be stopped when disconnectVpn()
        // returns. The 600 ms pause then goes past the 400 ms at which the retry would have fired.
        QVERIFY(!c->authRetryTimer()->isActive());
        QTest::qWait(600);
        QCOMPARE(m_tunnel->requests(FakeInTunnelApi::Auth).size(), 1);
    }
};

// Runs the tests with a QCoreApplication, which gives the timers and sockets an event loop without
// needing a display. The moc file is included after it because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestAccountInTunnel)
#include "tst_account_intunnel.moc"

#include "accounttestbed.h"
#include "core/appsettings.h"
#include "backend/requests/changecodeauthrequest.h"
#include "account/codeinfo.h"
#include "backend/requests/configziprequest.h"
#include "fakebackend.h"
#include "core/logswriter.h"
#include "backend/postrequest.h"
#include "backend/request.h"
#include "backend/requests/serverlistrequest.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "testenv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace zvtest;

namespace {

// The backend accepts both codes. They differ in the number of sessions reported, 1 for this one
// and 2 for the other, which shows whose answer is in force.
const QString kDemo = QStringLiteral("202600001234");
const QString kOther = QStringLiteral("ZV-OTHER-2026");

// A plain text answer with its content type changed to JSON; the body goes out as given, so
// malformed JSON can be sent too.
FakeAnswer codeCheckAnswer(const QByteArray& json)
{
    FakeAnswer answer = FakeAnswer::text(json);
    answer.contentType = "application/json";
    return answer;
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountTestBed> m_bed;
    std::unique_ptr<MessageCapture> m_messages;
    // This pointer and m_links point into m_bed, so they are usable from init() to cleanup() and
    // must not be kept beyond that.
    FakeBackend* m_backend = nullptr;
    AccountLinksRecorder* m_links = nullptr;

    std::unique_ptr<SettingsController> makeController()
    {
        auto controller = std::make_unique<SettingsController>(nullptr, m_links->links());
        // Answers that are empty or unusable are asked for again after this pause, so a short one
        // keeps the tests quick.
        controller->setEmptyAnswerRetryInterval(100);
        return controller;
    }

    // Signs in with the demo code and waits for the downloads that follow.
    void signIn(SettingsController& controller, const QString& code = kDemo)
    {
        controller.sendCheckCodeRemain(code);
        QTRY_VERIFY_WITH_TIMEOUT(controller.isLogin(), 10000);
        // Being signed in is not the end of it, as the downloads start from there. Waiting for
        // each of them means that a test can compare or clear the counters afterwards without a
        // late request disturbing them.
        QTRY_VERIFY(m_backend->countTo("/api/vpn_get_config.php") >= 1 && !m_links->serverLists.isEmpty());
        QTRY_VERIFY(!controller.getPptpPassRequestObject()->running() && m_backend->countTo("/api/pptp.php") >= 1);
        // An archive request still on its way could otherwise deliver in the middle of the next
        // step.
        QTRY_VERIFY(!controller.configZipRequest()->running());
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        SettingsCipher::initCrypto(QByteArray("tst_account_signin machine"));
    }

    void init()
    {
        m_bed = std::make_unique<AccountTestBed>();
        m_backend = &m_bed->backend;
        m_links = &m_bed->links;
        QVERIFY(m_bed->start());
        // Just a recognisable run of bytes. signInWithGoodCode() checks that it is handed on
        // unchanged.
        m_backend->setConfigArchive("PK\x03\x04 fake archive");
        // Collects the messages written during the test, for secretsStayOutOfLogs() to search.
        m_messages = std::make_unique<MessageCapture>();
    }

    void cleanup()
    {
        m_messages.reset();
        m_bed.reset();
    }

    void firstRequestsWithoutCode()
    {
        auto controller = makeController();
        QCOMPARE(controller->ipInfo()->state(), IpInfo::Checking);
        // The country is asked for after the address is known, so it comes late in the start
        // sequence and is a good point to take the counts.
        QTRY_COMPARE(m_backend->countTo("/api/geoip.php"), 1);
        QCOMPARE(m_backend->countTo("/api/domains/windows_km1.conf"), 1);
        QCOMPARE(m_backend->countTo("/api/tariffs.php"), 1);
        QCOMPARE(m_backend->countTo("/api/chameleon.conf"), 1);  // the second send met the first one running
        QCOMPARE(m_backend->countTo("/api/myip.php"), 1);
        // With no stored code there is nothing to check, and the server list is not asked for
        // either.
        QCOMPARE(m_backend->countTo("/api/vpn_check_code.php"), 0);
        QCOMPARE(m_backend->countTo("/api/serverlist.php"), 0);
        QVERIFY(!controller->isLogin());
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Code Autorization is empty"));
        QTRY_COMPARE(controller->startCountry(), QString("DE"));
        QCOMPARE(controller->ipInfo()->ip(), QString("203.0.113.7"));
        // The address received from the first request is what the country is looked up for.
        QCOMPARE(m_backend->requestsTo("/api/geoip.php").first().queryValue("ip"), QString("203.0.113.7"));
        QTRY_COMPARE(controller->tariffRecords().size(), 3);
        QTRY_COMPARE(controller->domainMap().size(), 3);
    }

    void publicAddressAnswers()
    {
        // Empty or malformed answers are asked again, spaced; the address then counts.
        const QByteArray answers[] = {"", ";DE", "<html>busy</html>", "203.0.113.9;DE"};
        // Index of the next answer. It is held at 3, so the first three requests get the bad
        // bodies and any later one gets the good address.
        int next = 0;
        m_backend->setHandler("/api/myip.php", [&](const RecordedRequest&) {
            return FakeAnswer::text(answers[qMin(next++, 3)]);
        });
        auto controller = makeController();
        QTRY_COMPARE_WITH_TIMEOUT(controller->ipInfo()->ip(), QString("203.0.113.9"), 20000);
        // Three bad answers and the good one. An endless retry would go past 4.
        QCOMPARE(m_backend->countTo("/api/myip.php"), 4);
        QCOMPARE(controller->ipInfo()->state(), IpInfo::Available);
        // The bad answers must not start a country lookup, so there is just one, for the good
        // address.
        QTRY_COMPARE(m_backend->countTo("/api/geoip.php"), 1);
        QCOMPARE(m_backend->requestsTo("/api/geoip.php").first().queryValue("ip"), QString("203.0.113.9"));
    }

    // The full path of a good code: check, stored status, downloads, and then the handling of
    // prepared and refused configurations.
    void signInWithGoodCode()
    {
        auto controller = makeController();
        QSignalSpy codeChanged(controller->currentCode(), &CodeInfo::codeChanged);
        AppSettings::instance()->setPptpPwd("demopass");
        signIn(*controller);

        CodeInfo* code = controller->currentCode();
        QCOMPARE(code->code(), kDemo);
        QCOMPARE(code->status(), CodeInfo::Activated);
        QCOMPARE(code->remain(), 2592000);
        QCOMPARE(code->sessionsCount(), 1u);
        QVERIFY(codeChanged.size() >= 1);

        // The downloads carry the stored code.
        QCOMPARE(m_backend->requestsTo("/api/vpn_check_code.php").last().formValue("code"), kDemo);
        QCOMPARE(m_backend->requestsTo("/api/vpn_get_config.php").last().formValue("code"), kDemo);
        QCOMPARE(m_backend->requestsTo("/api/serverlist.php").last().queryValue("code"), kDemo);
        QCOMPARE(m_backend->requestsTo("/api/pptp.php").last().formValue("code"), kDemo);
        // The archive is handed on once and byte for byte.
        QCOMPARE(m_links->archives, QList<QByteArray>({QByteArray("PK\x03\x04 fake archive")}));
        QCOMPARE(m_links->disconnects, 0);  // no code was stored: nothing to sign out of
        QVERIFY(m_links->serverLists.last().contains("<country_code>DE</country_code>"));
        QCOMPARE(m_links->resets, 0);  // a good list replaces the catalogue in place; nothing is wiped first
        QTRY_VERIFY(controller->isValidL2TPPass());

        // Downloading the archive does not yet count as having configurations. That comes with
        // onPrepareConfigsFinished(true), and a second success changes nothing and is not
        // signalled.
        QSignalSpy configs(controller.get(), &SettingsController::isConfigsChanged);
        controller->onPrepareConfigsFinished(true);
        QVERIFY(controller->isConfigs());
        controller->onPrepareConfigsFinished(true);
        QCOMPARE(configs.size(), 1);

        // A refused archive: the set in force still serves while it is there, and the archive
        // is asked for again, later each time.
        m_links->configsPresent = true;
        controller->onPrepareConfigsFinished(false);
        QVERIFY(controller->isConfigs());
        QTimer* retry = controller->configsRetryTimer();
        QVERIFY(retry->isActive());
        // The first refusal waits one configsRetryMs.
        QCOMPARE(retry->interval(), SettingsController::configsRetryMs);
        const int asked = m_backend->requestsTo("/api/vpn_get_config.php").size();
        // Fires the retry now instead of after the real delay. start(0) also overwrites the
        // timer's interval, so the doubled value expected below has to come from a delay kept
        // apart from the timer.
        retry->start(0);
        QTRY_COMPARE(m_backend->requestsTo("/api/vpn_get_config.php").size(), asked + 1);
        // With no earlier set left to fall back on, the same refusal now means that there are no
        // configurations.
        m_links->configsPresent = false;
        controller->onPrepareConfigsFinished(false);
        QVERIFY(!controller->isConfigs());
        QCOMPARE(retry->interval(), 2 * SettingsController::configsRetryMs);
        // A success ends the retries; otherwise the archive would be fetched again for no reason.
        controller->onPrepareConfigsFinished(true);
        QVERIFY(!retry->isActive());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("EXPIRED") << QByteArray(R"({"result":"EXPIRED"})") << "expired";
        QTest::newRow("NOTVPN") << QByteArray(R"({"result":"NOTVPN","time_remaining":0})") << "expired";
        QTest::newRow("expired, lower case") << QByteArray(R"({"result":"code expired"})") << "expired";
        QTest::newRow("ok, lower case") << QByteArray(R"({"result":"ok","time_remaining":3600})") << "accepted";
        QTest::newRow("toofast, mixed case") << QByteArray(R"({"result":"tOoFaSt"})") << "blocked";
        QTest::newRow("TOO FAST with a blank") << QByteArray(R"({"result":"TOO FAST"})") << "invalid";
        QTest::newRow("unknown word") << QByteArray(R"({"result":"WRONG"})") << "invalid";
        QTest::newRow("empty result") << QByteArray(R"({"time_remaining":3600})") << "invalid";
        QTest::newRow("malformed json") << QByteArray("{\"result\": \"OK") << "invalid";
        QTest::newRow("empty body") << QByteArray() << "invalid";
    }
    void refusals()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        auto controller = makeController();
        m_backend->setAnswer("/api/vpn_check_code.php", codeCheckAnswer(answer));
        QSignalSpy expired(controller.get(), &SettingsController::codeExpired);
        QSignalSpy invalid(controller.get(), &SettingsController::codeInvalid);
        QSignalSpy blocked(controller.get(), &SettingsController::blockedInputChanged);
        QSignalSpy login(controller.get(), &SettingsController::isLoginChanged);
        LogsWriter::instance()->clearLogs();
        controller->sendCheckCodeRemain(kDemo);
        QTRY_VERIFY_WITH_TIMEOUT(expired.size() + invalid.size() + blocked.size() + login.size() > 0, 10000);
        QTest::qWait(50);

        QCOMPARE(expired.size(), outcome == "expired" ? 1 : 0);
        QCOMPARE(invalid.size(), outcome == "invalid" ? 1 : 0);
        QCOMPARE(controller->blockedInput(), outcome == "blocked");
        QCOMPARE(controller->isLogin(), outcome == "accepted");
        const CodeInfo::CodeStatus status = controller->currentCode()->status();
        if (outcome == "expired")
            QCOMPARE(status, CodeInfo::Expired);
        else if (outcome == "accepted")
            QCOMPARE(status, CodeInfo::Activated);
        else
            QCOMPARE(status, CodeInfo::NotEnteredCode);
        if (outcome != "accepted")
            QCOMPARE(AppSettings::instance()->getCode(), QString());  // a refused code is not stored

        // The log says why, in the words the sign-in page shows, and never "Unknown error".
        const QMap<QString, QString> reasons{{"expired", "Code expired. Please enter active code."},
                                             {"invalid", "Invalid code. Please check your code and try again."},
                                             {"blocked", "Input blocked. Try again after 5 minutes."}};
        const QString log = LogsWriter::instance()->savedLogs();
        QVERIFY2(!log.contains("Unknown error"), qPrintable(log));
        if (reasons.contains(outcome))
            QVERIFY2(log.contains("Checking code validity failed: " + reasons.value(outcome)), qPrintable(log));
        else
            QVERIFY(!log.contains("Checking code validity failed"));
    }

    // The code is accepted but has no time left. It is shown as Activated, yet reported as expired
    // and not signed in.
    void acceptedWithoutTime()
    {
        auto controller = makeController();
        QSignalSpy expired(controller.get(), &SettingsController::codeExpired);
        controller->sendCheckCodeRemain("ZV-NOTIME-0000");
        QTRY_COMPARE(controller->currentCode()->status(), CodeInfo::Activated);
        QTRY_COMPARE(expired.count(), 1);
        QVERIFY(!controller->isLogin());
        QCOMPARE(controller->currentCode()->remain(), 0);
        QCOMPARE(controller->currentCode()->code(), QString("ZV-NOTIME-0000"));
        // Time for a wrongly started download to reach the backend before its count is compared
        // with 0.
        QTest::qWait(100);
        QCOMPARE(m_backend->countTo("/api/serverlist.php"), 0);
    }

    void tooFastBlocksInputForOnePeriod()
    {
        auto controller = makeController();
        controller->blockTimer()->setInterval(400);
        QCOMPARE(controller->blockTimer()->interval(), 400);
        QCOMPARE(SettingsController::blockIntervalMs, 300000);
        QSignalSpy blocked(controller.get(), &SettingsController::blockedInputChanged);

        QElapsedTimer clock;
        clock.start();
        controller->sendCheckCodeRemain("ZV-TOOFAST-0000");
        QTRY_VERIFY(controller->blockedInput());
        // A second refusal during the block neither extends it nor signals again.
        QTest::qWait(150);
        controller->sendCheckCodeRemain("ZV-TOOFAST-0000");
        QTRY_COMPARE(m_backend->countTo("/api/vpn_check_code.php"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->blockedInput(), 20000);
        QVERIFY(clock.elapsed() >= 390);
        QCOMPARE(blocked.size(), 2);

        // A refusal after the block ended blocks again for a whole period, not until a stale tick.
        clock.restart();
        controller->sendCheckCodeRemain("ZV-TOOFAST-0000");
        QTRY_VERIFY(controller->blockedInput());
        QTest::qWait(250);
        QVERIFY(controller->blockedInput());
        QTRY_VERIFY_WITH_TIMEOUT(!controller->blockedInput(), 20000);
        QVERIFY(clock.elapsed() >= 390);
        QCOMPARE(blocked.size(), 4);
    }

    void sameCodeWhileSignedIn()
    {
        auto controller = makeController();
        signIn(*controller);
        const int checks = m_backend->countTo("/api/vpn_check_code.php");
        QSignalSpy same(controller.get(), &SettingsController::sameCodeEnteredError);
        controller->sendCheckCodeRemain(kDemo);
        // Reported within the call itself, since no answer from the backend is needed to tell that
        // the code is the same.
        QCOMPARE(same.size(), 1);
        QTest::qWait(100);
        QCOMPARE(m_backend->countTo("/api/vpn_check_code.php"), checks);

        // Not signed in, the same code is checked.
        controller->logout();
        // Puts the code back in the settings without signing in. This separates the two
        // conditions: a matching code alone must not suppress the check.
        AppSettings::instance()->setCode(kDemo);
        controller->sendCheckCodeRemain(kDemo);
        QTRY_COMPARE(m_backend->countTo("/api/vpn_check_code.php"), checks + 1);
        QCOMPARE(same.size(), 1);
    }

    void signOut()
    {
        auto controller = makeController();
        signIn(*controller);
        controller->onPrepareConfigsFinished(true);
        // Written by hand in the layout QSettings uses for arrays, with entries numbered from 1
        // and the length under "size", so that sign-out has a list of codes to remove.
        AppSettings::writeSetting(QString(), "userCodes/1/days", 31);
        AppSettings::writeSetting(QString(), "userCodes/size", 1);
        // Taken before the sign-out, as earlier steps may already have added to these counts.
        const int resets = m_links->resets;
        const int chameleon = m_backend->countTo("/api/chameleon.conf");
        QSignalSpy codes(controller.get(), &SettingsController::userCodesChanged);
        QSignalSpy ips(controller.get(), &SettingsController::privateIpsChanged);

        controller->logout();
        QVERIFY(!controller->isLogin());
        QCOMPARE(controller->currentCode()->code(), QString());
        QCOMPARE(controller->currentCode()->status(), CodeInfo::NotEnteredCode);
        QCOMPARE(controller->currentCode()->remain(), 0);
        QCOMPARE(controller->currentCode()->sessionsCount(), 0u);
        QVERIFY(!controller->isConfigs());
        // Signing out of a stored code also drops the connection, once.
        QCOMPARE(m_links->disconnects, 1);
        QCOMPARE(m_links->resets, resets + 1);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(ips.size(), 1);
        QVERIFY(!AppSettings::containsSetting(QString(), "userCodes/size"));
        // Sign-out asks for this file again. The request goes over the network, so it is waited
        // for, while the state above is already cleared when logout() returns.
        QTRY_COMPARE(m_backend->countTo("/api/chameleon.conf"), chameleon + 1);
    }

    void anotherCodeReplacesTheStoredOne()
    {
        auto controller = makeController();
        signIn(*controller);
        controller->onPrepareConfigsFinished(true);
        const int serverLists = m_backend->countTo("/api/serverlist.php");
        // Records the value at each signal, so that the order can be checked and not just the
        // final state.
        QList<bool> loginSteps;
        connect(controller.get(), &SettingsController::isLoginChanged, this,
                [&] { loginSteps << controller->isLogin(); });

        controller->sendCheckCodeRemain(kOther);
        QTRY_COMPARE(loginSteps, QList<bool>({false, true}));  // logged out first, then signed in
        QCOMPARE(AppSettings::instance()->getCode(), kOther);
        // The disconnect belongs to the sign-out from the first code.
        QCOMPARE(m_links->disconnects, 1);
        // The prepared configurations were those of the old code and no longer count.
        QVERIFY(!controller->isConfigs());
        QCOMPARE(controller->currentCode()->sessionsCount(), 2u);
        QTRY_COMPARE(m_backend->countTo("/api/serverlist.php"), serverLists + 1);
        QCOMPARE(m_backend->requestsTo("/api/serverlist.php").last().queryValue("code"), kOther);
    }

    void storedCodeCheckedAtNextStart()
    {
        {
            // The inner block ends the first controller, as closing the program would. What the
            // next one knows comes from the stored settings.
            auto controller = makeController();
            signIn(*controller);
        }
        // The counters, the recorder and the log start empty, so what follows belongs to the
        // second start alone.
        m_backend->clearLog();
        *m_links = AccountLinksRecorder();
        LogsWriter::instance()->clearLogs();

        auto controller = makeController();
        QVERIFY(controller->isLogin());  // from the settings file, until the answer decides
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Checking code validity"));
        QTRY_COMPARE(m_backend->countTo("/api/vpn_check_code.php"), 1);
        QCOMPARE(m_backend->requestsTo("/api/vpn_check_code.php").first().formValue("code"), kDemo);
        // The session signed in at the last run fetches its downloads at once.
        QTRY_COMPARE(m_backend->countTo("/api/vpn_get_config.php"), 1);
        QTRY_COMPARE(m_backend->countTo("/api/serverlist.php"), 1);
        QTRY_COMPARE(m_backend->countTo("/api/pptp.php"), 1);
        QTRY_COMPARE(m_links->serverLists.size(), 1);

        // A code expired since: refused at start, status Expired.
        m_backend->setAnswer("/api/vpn_check_code.php", codeCheckAnswer(R"({"result":"EXPIRED"})"));
        auto later = makeController();
        // Early enough although the controller already exists, because the answer is handled only
        // when the event loop runs.
        QSignalSpy expired(later.get(), &SettingsController::codeExpired);
        QTRY_COMPARE(expired.size(), 1);
        QCOMPARE(later->currentCode()->status(), CodeInfo::Expired);
    }

    void networkErrorOfTheCheck()
    {
        auto controller = makeController();
        controller->codeCheckRequest()->setRetryInterval(100);
        FakeFault fault{FakeFault::Status, 502};
        // The fault is used up after two requests, and the third gets the normal answer.
        fault.times = 2;
        m_backend->setFault("/api/vpn_check_code.php", fault);
        QSignalSpy authErrors(controller.get(), &SettingsController::authErrorOccured);
        controller->sendCheckCodeRemain(kDemo);
        QTRY_VERIFY_WITH_TIMEOUT(controller->isLogin(), 10000);  // the retry got through
        // Each failed attempt is reported, also when the check succeeds in the end: two errors,
        // three requests.
        QCOMPARE(authErrors.size(), 2);
        QCOMPARE(m_backend->countTo("/api/vpn_check_code.php"), 3);
    }

    // An empty server list is asked for again, while a list that can't be used is dropped without
    // touching what is already there.
    void serverListAnswers()
    {
        auto controller = makeController();
        // Empty answers are asked again, spaced.
        FakeFault empty{FakeFault::EmptyBody};
        empty.times = 2;
        m_backend->setFault("/api/serverlist.php", empty);
        QElapsedTimer clock;
        clock.start();
        signIn(*controller);
        QCOMPARE(m_backend->countTo("/api/serverlist.php"), 3);
        // Two pauses of 100 ms lie between the three requests. A faster end would mean that the
        // retries were sent without waiting.
        QVERIFY(clock.elapsed() >= 200);
        QCOMPARE(m_links->serverLists.size(), 1);

        // A list the catalogue cannot use leaves it as it was.
        const int resets = m_links->resets;
        // Three kinds of bad list: a plain message, XML that breaks off, and complete XML whose
        // server has nothing but an id.
        for (const QByteArray& bad : {QByteArray("Your code is already expired"), QByteArray("<servers><s>"),
                                      QByteArray("<servers><server><id>1</id></server></servers>")}) {
            m_backend->setAnswer("/api/serverlist.php", FakeAnswer::text(bad));
            controller->serverListRequest()->send();
            QTRY_VERIFY(!controller->serverListRequest()->running());
            QTest::qWait(20);
        }
        // No list was handed on and nothing was reset, so the servers from the sign-in remain in
        // use.
        QCOMPARE(m_links->resets, resets);
        QCOMPARE(m_links->serverLists.size(), 1);
    }

    void expiredArchiveIgnored()
    {
        // The path answers with a message in place of an archive. It must be recognised by its
        // content and not passed on. signIn() still gets through, as it waits for the request and
        // not for an archive.
        m_backend->setAnswer("/api/vpn_get_config.php", FakeAnswer::text("Error: Your code is already expired"));
        auto controller = makeController();
        signIn(*controller);
        QCOMPARE(m_links->archives.size(), 0);
        QVERIFY(!controller->isConfigs());
    }

    void secretsStayOutOfLogs()
    {
        auto controller = makeController();
        signIn(*controller);
        // The new password is stored once the backend has answered, hence the two waits: first for
        // the request, then for the setting.
        controller->setRpwd("n3wSecretPass");
        QTRY_COMPARE(m_backend->countTo("/api/setpass.php"), 1);
        QTRY_COMPARE(AppSettings::instance()->pptpPwd(), QString("n3wSecretPass"));
        // Signing out before the search brings the messages of that step in as well.
        controller->logout();

        QFile logFile(LogsWriter::logFileName());
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString fileText = QString::fromLocal8Bit(logFile.readAll());
        // An empty log would pass the search below without proving anything.
        QVERIFY(!fileText.isEmpty());
        // The code and both passwords are looked for in three places: the log file, the log kept
        // in memory and the captured messages.
        for (const QString& secret : {kDemo, QString("n3wSecretPass"), QString("demopass")}) {
            QVERIFY2(!fileText.contains(secret), qPrintable(secret));
            QVERIFY2(!LogsWriter::instance()->savedLogs().contains(secret), qPrintable(secret));
            for (const QString& message : m_messages->messages())
                QVERIFY2(!message.contains(secret), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_account_signin.moc"

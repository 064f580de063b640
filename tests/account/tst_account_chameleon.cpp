/*
 * Runs SettingsController against a local fake backend and checks what it makes of the answers:
 * the Chameleon setting, the domain map, the interface language and the L2TP/PPTP password. A test
 * first puts its answers and stored settings in place and then builds the controller, because the
 * first requests go out without the test sending them. Later answers are swapped in on the backend
 * and fetched by sending the request again. The links recorder stands in for the connection side:
 * it holds the connection type and lists each type the controller sets.
 */
#include "accounttestbed.h"
#include "core/appsettings.h"
#include "backend/requests/chameleonconfigrequest.h"
#include "fakebackend.h"
#include "backend/requests/geolocationrequest.h"
#include "backend/getrequest.h"
#include "backend/postrequest.h"
#include "backend/requestmanager.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "testenv.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace zvtest;

class TestChameleonDomainsPassword : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountTestBed> m_bed;
    // This and m_links point into m_bed, so they are valid only from init() to cleanup().
    FakeBackend* m_backend = nullptr;
    AccountLinksRecorder* m_links = nullptr;

    // A controller whose first answers (Chameleon list, domain map, geolocation) have arrived.
    std::unique_ptr<SettingsController> makeController()
    {
        auto controller = std::make_unique<SettingsController>(nullptr, m_links->links());
        waitForFirstAnswers(*controller);
        return controller;
    }

    // Kept apart from makeController() because the QTRY macros expand to a bare return, which
    // compiles only in a void function. A failure here therefore ends just this helper, and the
    // calling test still gets its controller.
    void waitForFirstAnswers(SettingsController& controller)
    {
        // The count comes first because a request that has not been sent yet is not running
        // either; the checks on running() alone could pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->countTo("/api/geoip.php") == 1, 10000);
        QTRY_VERIFY(!controller.geolocationRequest()->running());
        QTRY_VERIFY(!controller.chameleonConfigRequest()->running() && !controller.domainRequestObject()->running());
    }

    // The country of the public address; answered after the Chameleon list has arrived.
    void geolocateAs(const QByteArray& country)
    {
        // The answer is an object keyed by the address, whose array starts with the country code.
        FakeAnswer answer = FakeAnswer::text("{\"203.0.113.7\": [\"" + country + "\", \"X\"]}");
        // This delay is what puts the country after the list; it stays well inside the 10 s that
        // waitForFirstAnswers() allows.
        answer.delayMs = 400;
        m_backend->setAnswer("/api/geoip.php", answer);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        SettingsCipher::initCrypto(QByteArray("tst_account_chameleon machine"));
    }

    void init()
    {
        m_bed = std::make_unique<AccountTestBed>();
        m_backend = &m_bed->backend;
        m_links = &m_bed->links;
        QVERIFY(m_bed->start());
        // Set again before each test and each data row, since languageIsTheUsersOwn() changes the
        // default locale of the whole process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void cleanup()
    {
        // The controllers are locals of the test functions, so they are gone before the backend
        // and links they use.
        m_bed.reset();
    }

    void chameleonByStartCountry_data()
    {
        QTest::addColumn<QByteArray>("country");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("chameleon");
        // The expected connection type: a listed country leaves it alone, an unlisted one sends
        // TCP back to Auto.
        QTest::addColumn<int>("typeAfter");
        const int tcp = SettingsController::ConnectTypeOpenVPNTCP;
        const int autoType = SettingsController::ConnectTypeAuto;
        QTest::newRow("listed, TCP") << QByteArray("NL") << tcp << true << tcp;
        QTest::newRow("listed, Auto") << QByteArray("DE") << autoType << true << autoType;
        QTest::newRow("not listed") << QByteArray("RU") << tcp << false << autoType;
        QTest::newRow("lower case is not listed") << QByteArray("nl") << tcp << false << autoType;
    }
    void chameleonByStartCountry()
    {
        QFETCH(QByteArray, country);
        QFETCH(int, type);
        QFETCH(bool, chameleon);
        QFETCH(int, typeAfter);
        geolocateAs(country);
        m_links->conType = type;
        // Starts as the opposite of the expected value, so a controller that never writes the
        // setting fails. In the NL row it goes from false to true.
        AppSettings::instance()->setChameleon(!chameleon);
        auto controller = makeController();
        QCOMPARE(controller->chameleonCountries(), QStringList({"DE", "NL", "FR"}));
        QCOMPARE(controller->startCountry(), QString::fromLatin1(country));
        QTRY_COMPARE(AppSettings::instance()->getChameleon(), chameleon);
        QCOMPARE(m_links->conType, typeAfter);
    }

    void otherTypesKeepChameleonOnNewLists()
    {
        geolocateAs("RU");
        const int l2tp = 8;
        m_links->conType = l2tp;
        auto controller = makeController();
        // The start country arrived: that always decides, here off and back to Auto.
        QCOMPARE(AppSettings::instance()->getChameleon(), false);
        QCOMPARE(m_links->conTypesSet, QList<int>({SettingsController::ConnectTypeAuto}));

        // A new list while the type is L2TP leaves the setting alone.
        m_links->conType = l2tp;
        // Forgets the switch to Auto made at start, so the final check sees only what the new list
        // causes.
        m_links->conTypesSet.clear();
        // The new list contains the start country RU, so deciding again would turn Chameleon on; a
        // setting that stays false shows that no decision was made.
        m_backend->setAnswer("/api/chameleon.conf", FakeAnswer::text("RU;DE"));
        controller->chameleonConfigRequest()->send();
        QTRY_COMPARE(controller->chameleonCountries(), QStringList({"RU", "DE"}));
        QCOMPARE(AppSettings::instance()->getChameleon(), false);
        QVERIFY(m_links->conTypesSet.isEmpty());
    }

    void listRefreshAndEmptyAnswer()
    {
        auto controller = makeController();
        // 1,800,000 ms is 30 minutes.
        QCOMPARE(controller->chameleonTimer()->interval(), 1800000);
        QVERIFY(controller->chameleonTimer()->isActive());
        const QStringList before = controller->chameleonCountries();

        // Splitting this on the semicolons leaves only empty parts, so it names no country.
        m_backend->setAnswer("/api/chameleon.conf", FakeAnswer::text(";;"));
        // Shortened so that several refreshes fit into the test.
        controller->chameleonTimer()->setInterval(100);
        controller->chameleonTimer()->start();
        // One request belongs to the controller's start, so a count of three means the timer has
        // fired at least twice.
        QTRY_VERIFY(m_backend->countTo("/api/chameleon.conf") >= 3);  // refreshed by the timer
        QCOMPARE(controller->chameleonCountries(), before);           // an empty list keeps the old one
    }

    void domainMapMerges()
    {
        m_backend->setAnswer("/api/domains/windows_km1.conf", FakeAnswer::text("ru:x.example;en:y.example"));
        auto controller = makeController();
        QMap<QString, QString> expected{{"ru", "x.example"}, {"en", "y.example"}};
        QCOMPARE(controller->domainMap(), expected);

        // One entry for each case: ru replaces its old value, de has no colon, fr carries a path,
        // and en is absent.
        m_backend->setAnswer("/api/domains/windows_km1.conf", FakeAnswer::text("ru:z.example;de;fr:evil.example/path"));
        controller->domainRequestObject()->send();
        QTRY_VERIFY(!controller->domainRequestObject()->running());
        QTRY_COMPARE(controller->domainMap().value("ru"), QString("z.example"));
        expected["ru"] = "z.example";
        QCOMPARE(controller->domainMap(), expected);  // en kept; no entry without ":" or with a path
        // One request from the start and one sent above.
        QCOMPARE(m_backend->countTo("/api/domains/windows_km1.conf"), 2);
    }

    void languageIsTheUsersOwn_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("lang");
        QTest::newRow("russian locale, german address") << QLocale(QLocale::Russian, QLocale::Russia) << "ru";
        QTest::newRow("english locale, german address") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en";
    }
    void languageIsTheUsersOwn()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, lang);
        QLocale::setDefault(locale);
        // Built without makeController(), which would process the first answers before the spies
        // exist. Nothing is delivered until the event loop runs, so both spies see every signal
        // those answers cause.
        auto controller = std::make_unique<SettingsController>(nullptr, m_links->links());
        QSignalSpy langChanged(controller.get(), &SettingsController::langNameChanged);
        QSignalSpy tariffs(controller.get(), &SettingsController::tariffsChanged);
        QTRY_COMPARE(controller->startCountry(), QString("DE"));
        QCOMPARE(controller->langName(), lang);
        // The German address causes no further switch: the language is announced once and follows
        // the locale.
        QCOMPARE(langChanged.size(), 1);
        QVERIFY(tariffs.size() >= 1);

        // A second geolocation answer in the run changes neither.
        geolocateAs("NL");
        controller->geolocationRequest()->send();
        // Waits for the second request to reach the backend before looking at running(), since the
        // NL answer is held back for 400 ms.
        QTRY_COMPARE(m_backend->countTo("/api/geoip.php"), 2);
        QTRY_VERIFY(!controller->geolocationRequest()->running());
        // The first answer fixes the start country for the life of the controller, so NL is
        // ignored.
        QCOMPARE(controller->startCountry(), QString("DE"));
        QCOMPARE(langChanged.size(), 1);
    }

    void passwordState()
    {
        // Code, login flag and password are stored before the controller exists, so that it asks
        // for the password state on its own at start.
        AppSettings::instance()->setCode("202600001234");
        AppSettings::writeSetting(QString(), "isLogin", true);
        AppSettings::instance()->setPptpPwd("demopass");
        auto controller = makeController();
        QTRY_COMPARE(m_backend->countTo("/api/pptp.php"), 1);
        QTRY_VERIFY(controller->isValidL2TPPass());

        QSignalSpy changed(controller.get(), &SettingsController::isValidL2TPPassChanged);
        // The rows build on each other: each starts from the validity the previous one left,
        // beginning with true.
        const struct { QByteArray body; bool valid; } answers[] = {
            {"OK pptp otherpass", false},
            {"OK pptp demopass", true},
            {"OK pptp", false},          // no password word: none held
            {"ERROR code", false},       // refused: nothing changes
        };
        for (const auto& answer : answers) {
            m_backend->setAnswer("/api/pptp.php", FakeAnswer::text(answer.body));
            controller->getPptpPassRequestObject()->send();
            QTRY_VERIFY(!controller->getPptpPassRequestObject()->running());
            // Lets handlers that run after the request has stopped finish; the expected value can
            // equal the old one, so there is no change to wait for.
            QTest::qWait(20);
            QCOMPARE(controller->isValidL2TPPass(), answer.valid);
        }
        // True to false, false to true and true to false make three signals; the refused answer
        // leaves false in place and adds none.
        QCOMPARE(changed.size(), 3);
    }

    void changePassword()
    {
        AppSettings::instance()->setCode("202600001234");
        AppSettings::instance()->setPptpPwd("demopass");
        auto controller = makeController();
        // The password requests can be looked up by name, and the lookup gives the controller's
        // own objects rather than copies.
        QCOMPARE(RequestManager::instance()->request("set_pptp_pass"), controller->setPptpPassRequestObject());
        QCOMPARE(RequestManager::instance()->request("get_pptp_pass"), controller->getPptpPassRequestObject());
        QVERIFY(RequestManager::instance()->request("restore_code"));
        QSignalSpy notCorrect(controller.get(), &SettingsController::l2tpPptpPwdIsNotCorrect);
        QSignalSpy same(controller.get(), &SettingsController::l2tpPptpPwdIsSame);
        QSignalSpy result(controller.get(), &SettingsController::rpwdChanged);
        QSignalSpy pwdChanged(AppSettings::instance(), &AppSettings::pptpPwdChanged);

        // Refused by the controller itself with its own signal; the count of zero below shows that
        // it never reaches the backend.
        controller->setRpwd("x");
        QCOMPARE(notCorrect.size(), 1);
        // The password already held is reported as the same and is not sent either.
        controller->setRpwd("demopass");
        QCOMPARE(same.size(), 1);
        // Gives a request sent by mistake time to arrive, as a count of zero read at once would
        // prove nothing.
        QTest::qWait(50);
        QCOMPARE(m_backend->countTo("/api/setpass.php"), 0);

        controller->setRpwd("fresh pass");  // the fake refuses blanks
        QTRY_COMPARE(result.size(), 1);
        // takeFirst() also empties the spy, so the next wait for a size of 1 can only be met by a
        // new signal.
        QCOMPARE(result.takeFirst().at(0).toBool(), false);
        // The stored password changes only after the backend accepts the new one, so a refusal
        // keeps the old.
        QCOMPARE(AppSettings::instance()->pptpPwd(), QString("demopass"));

        controller->setRpwd("freshpass");
        QTRY_COMPARE(result.size(), 1);
        QCOMPARE(result.takeFirst().at(0).toBool(), true);
        QCOMPARE(AppSettings::instance()->pptpPwd(), QString("freshpass"));
        // Four passwords were tried, but only the accepted one changes the stored value.
        QCOMPARE(pwdChanged.size(), 1);
        const RecordedRequest sent = m_backend->requestsTo("/api/setpass.php").last();
        QCOMPARE(sent.formValue("code"), QString("202600001234"));
        QCOMPARE(sent.formValue("pass"), QString("freshpass"));
        QCOMPARE(m_backend->pptpPassword("202600001234"), QString("freshpass"));
    }

    void registeredRequestsGoWithTheController()
    {
        {
            auto controller = makeController();
            QVERIFY(RequestManager::instance()->request("set_pptp_pass"));
        }
        // The manager outlives the controller, so a name still registered here would lead to a
        // destroyed request.
        QVERIFY(!RequestManager::instance()->request("set_pptp_pass"));
        QVERIFY(RequestManager::instance()->requests().isEmpty());
    }
};

// Runs on a QCoreApplication, which provides the event loop that network and timers need without
// requiring a display.
QTEST_GUILESS_MAIN(TestChameleonDomainsPassword)
#include "tst_account_chameleon.moc"

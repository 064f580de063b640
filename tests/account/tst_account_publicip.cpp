#include "accounttestbed.h"
#include "account/ipinfo.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "testenv.h"

#include <QNetworkReply>
#include <QtTest>
#include <memory>

using namespace zvtest;

class TestAccountPublicIp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        SettingsCipher::initCrypto(QByteArray("tst_account_publicip machine"));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void ipInfoSignals();
    void translatedCountry_data();
    void translatedCountry();
    void translatedNameFollowsCode();
    void addressAndCountry_data();
    void addressAndCountry();
    void whileConnected();
    void geolocationNotJsonKeepsAddress();
    void startCountrySetOnce();
    void badAddressAnswerRetried_data();
    void badAddressAnswerRetried();

private:
    // A controller against a fresh fake backend, with its first answers in.
    struct Setup : AccountTestBed
    {
        // As a member of the derived struct it is destroyed before the AccountTestBed base whose
        // links it was built from.
        std::unique_ptr<SettingsController> controller;
    };
    std::unique_ptr<Setup> start(const std::function<void(FakeBackend&)>& prepare = {});
};

// Gives null if the bed does not start. The QVERIFY macro returns without a value, so it can't be
// used in this function, and the callers check the pointer.
std::unique_ptr<TestAccountPublicIp::Setup> TestAccountPublicIp::start(const std::function<void(FakeBackend&)>& prepare)
{
    auto s = std::make_unique<Setup>();
    if (!s->start())
        return nullptr;
    if (prepare)
        prepare(s->backend);
    s->controller = std::make_unique<SettingsController>(nullptr, s->links.links());
    // A short pause between repeated requests, to keep the retry tests quick. Nothing waits after
    // this, so no answer has been handled yet when the caller gets the controller.
    s->controller->setEmptyAnswerRetryInterval(100);
    return s;
}

void TestAccountPublicIp::ipInfoSignals()
{
    IpInfo info;
    QSignalSpy state(&info, &IpInfo::stateChanged);
    QSignalSpy ip(&info, &IpInfo::ipChanged);
    QSignalSpy code(&info, &IpInfo::countryCodeChanged);
    QSignalSpy country(&info, &IpInfo::countryChanged);

    info.setIp(QStringLiteral("203.0.113.7"));
    QCOMPARE(info.state(), IpInfo::Available);
    QCOMPARE(info.ip(), QStringLiteral("203.0.113.7"));
    QCOMPARE(state.size(), 1);
    QCOMPARE(ip.size(), 1);
    // Setting the same address again must stay silent.
    info.setIp(QStringLiteral("203.0.113.7"));
    QCOMPARE(ip.size(), 1);

    info.setCountryCode(QStringLiteral("DE"));
    info.setCountry(QStringLiteral("Germany"));
    // Clears the address and the country code, but keeps the stored country name.
    info.reset();
    QCOMPARE(info.state(), IpInfo::NotAvailable);
    QCOMPARE(info.ip(), QString());
    QCOMPARE(info.countryCode(), QString());
    QCOMPARE(info.storedCountry(), QStringLiteral("Germany"));   // the name stays
    // Two signals for the code, one when it was set and one when it was cleared. The name was not
    // cleared, so countryChanged stays at one.
    QCOMPARE(code.size(), 2);
    QCOMPARE(ip.size(), 2);
    QCOMPARE(state.size(), 2);
    QCOMPARE(country.size(), 1);

    // A reset of a reset info changes nothing.
    info.reset();
    QCOMPARE(state.size(), 2);
    QCOMPARE(ip.size(), 2);
}

// A translation is expected just for Russian, and only if the names file is there and lists the
// code. In the other rows the name given to setCountry() comes back unchanged.
void TestAccountPublicIp::translatedCountry_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("namesFile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ru, listed") << "ru_RU" << true << "DE" << QStringLiteral("Германия");
    QTest::newRow("ru, not listed") << "ru_RU" << true << "JP" << "Japan";
    QTest::newRow("ru, no file") << "ru_RU" << false << "DE" << "Germany";
    QTest::newRow("en") << "en_US" << true << "DE" << "Germany";
    QTest::newRow("other language") << "de_DE" << true << "DE" << "Germany";
}

void TestAccountPublicIp::translatedCountry()
{
    QFETCH(QString, locale);
    QFETCH(bool, namesFile);
    QFETCH(QString, code);
    QFETCH(QString, expected);

    TestWorkDir dir;
    if (namesFile) {
        // QFile::copy() neither creates folders nor overwrites a file, so the folder is made first
        // and the target must not exist yet.
        QVERIFY(QDir().mkpath(QStringLiteral("utils/countries/ru")));
        QVERIFY(QFile::copy(fixturesDir() + QStringLiteral("/account/countries/ru/countries.json"),
                            IpInfo::countryNamesFile(QStringLiteral("ru"))));
    }
    QLocale::setDefault(QLocale(locale));
    IpInfo info;
    info.setCountryCode(code);
    // The name as the backend would send it, in English. It is the fallback when no translation is
    // found.
    info.setCountry(code == QLatin1String("DE") ? QStringLiteral("Germany") : QStringLiteral("Japan"));
    QCOMPARE(info.country(), expected);
}

// Russian: a reset forgets the code, so the name falls back to the stored English one; the next
// answer brings the same English name with the code, and the shown name is Russian again.
void TestAccountPublicIp::translatedNameFollowsCode()
{
    TestWorkDir dir;
    QVERIFY(QDir().mkpath(QStringLiteral("utils/countries/ru")));
    QVERIFY(QFile::copy(fixturesDir() + QStringLiteral("/account/countries/ru/countries.json"),
                        IpInfo::countryNamesFile(QStringLiteral("ru"))));
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    IpInfo info;
    info.setCountryCode(QStringLiteral("DE"));
    info.setCountry(QStringLiteral("Germany"));
    QSignalSpy country(&info, &IpInfo::countryChanged);
    info.reset();
    QCOMPARE(info.country(), QStringLiteral("Germany"));
    QCOMPARE(country.size(), 1);
    info.setCountryCode(QStringLiteral("DE"));
    info.setCountry(QStringLiteral("Germany"));
    QCOMPARE(info.country(), QStringLiteral("Германия"));
    QCOMPARE(country.size(), 2);
}

void TestAccountPublicIp::addressAndCountry_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("langName");

    QTest::newRow("en") << "en_US" << "Germany" << "en";
    QTest::newRow("ru") << "ru_RU" << QStringLiteral("Германия") << "ru";
}

void TestAccountPublicIp::addressAndCountry()
{
    QFETCH(QString, locale);
    QFETCH(QString, country);
    QFETCH(QString, langName);

    QLocale::setDefault(QLocale(locale));
    auto s = start();
    QVERIFY(s);
    // Placed after start() and still in time, as the country answer is handled only once the wait
    // below runs the event loop.
    QVERIFY(QDir().mkpath(QStringLiteral("utils/countries/ru")));
    QVERIFY(QFile::copy(fixturesDir() + QStringLiteral("/account/countries/ru/countries.json"),
                        IpInfo::countryNamesFile(QStringLiteral("ru"))));
    SettingsController& c = *s->controller;
    QCOMPARE(c.ipInfo()->state(), IpInfo::Checking);
    // The start country comes with the last answer in the chain, so once it is there the address
    // and the country can be compared without further waiting.
    QTRY_COMPARE(c.startCountry(), QString("DE"));
    QCOMPARE(c.ipInfo()->state(), IpInfo::Available);
    QCOMPARE(c.ipInfo()->ip(), QString("203.0.113.7"));   // the field before ";"
    QCOMPARE(c.ipInfo()->countryCode(), QString("DE"));
    QCOMPARE(c.ipInfo()->country(), country);
    QCOMPARE(c.langName(), langName);
    QVERIFY(LogsWriter::instance()->savedLogs().contains("Received current IP: 203.0.113.7"));
    QVERIFY(LogsWriter::instance()->savedLogs().contains("Current geolocation: 203.0.113.7"));
    // Not connected: no selected address, nothing for the test port.
    QVERIFY(c.currentSelectedIP().isEmpty());
    QVERIFY(s->links.testPortPublicIps.isEmpty());
}

void TestAccountPublicIp::whileConnected()
{
    auto s = start();
    QVERIFY(s);
    SettingsController& c = *s->controller;
    QTRY_COMPARE(c.ipInfo()->state(), IpInfo::Available);
    s->backend.setAnswer(QStringLiteral("/api/myip.php"), FakeAnswer::text("198.51.100.20;extra;fields"));
    // Makes the controller act as connected. The address is then also taken as the selected one
    // and passed on for the test port, neither of which happens in addressAndCountry().
    s->links.connectionStatus = 2;
    QSignalSpy states(c.ipInfo(), &IpInfo::stateChanged);
    c.updateIP();
    QCOMPARE(c.ipInfo()->state(), IpInfo::Checking);
    QTRY_COMPARE(c.ipInfo()->ip(), QString("198.51.100.20"));
    QCOMPARE(c.ipInfo()->state(), IpInfo::Available);
    QCOMPARE(c.currentSelectedIP(), QString("198.51.100.20"));
    QCOMPARE(s->links.testPortPublicIps, QStringList{"198.51.100.20"});

    // A selected address stays when the next answer comes.
    s->backend.setAnswer(QStringLiteral("/api/myip.php"), FakeAnswer::text("198.51.100.21;"));
    c.updateIP();
    QTRY_COMPARE(c.ipInfo()->ip(), QString("198.51.100.21"));
    // The shown address moves on to .21, while the selected one is still .20.
    QCOMPARE(c.currentSelectedIP(), QString("198.51.100.20"));
}

void TestAccountPublicIp::geolocationNotJsonKeepsAddress()
{
    auto s = start([](FakeBackend& b) {
        b.setAnswer(QStringLiteral("/api/geoip.php"), FakeAnswer::text("<html>busy</html>"));
    });
    QVERIFY(s);
    SettingsController& c = *s->controller;
    // The log line is the sign that the bad country answer was handled. Waiting for the address
    // alone could end before it arrived.
    QTRY_VERIFY(LogsWriter::instance()->savedLogs().contains("Current geolocation: unknown"));
    QCOMPARE(c.ipInfo()->state(), IpInfo::Available);
    QCOMPARE(c.ipInfo()->ip(), QString("203.0.113.7"));
    // Without a usable answer the start country is left empty, while the address stays on show.
    QVERIFY(c.startCountry().isEmpty());
}

void TestAccountPublicIp::startCountrySetOnce()
{
    auto s = start();
    QVERIFY(s);
    SettingsController& c = *s->controller;
    // Both spies are in place before the first answer is handled, so they also catch the signals
    // of the start.
    QSignalSpy started(&c, &SettingsController::startCountryChanged);
    QSignalSpy language(&c, &SettingsController::langNameChanged);
    QTRY_COMPARE(c.startCountry(), QString("DE"));
    const QString lang = c.langName();

    s->backend.setAnswer(QStringLiteral("/api/geoip.php"), FakeAnswer::text(R"({"b": ["US", "United States"], "a": ["FR", "France"]})"));
    c.updateIP();
    QTRY_COMPARE(c.ipInfo()->countryCode(), QString("FR"));   // member "a", first in key order
    QCOMPARE(c.ipInfo()->storedCountry(), QString("France"));
    // The current country is now FR, but the start country and the language keep what the first
    // answer gave them.
    QCOMPARE(c.startCountry(), QString("DE"));
    QCOMPARE(c.langName(), lang);
    QCOMPARE(started.size(), 1);
    // The language may be signalled once during the start; a further signal would mean that the
    // second answer had changed it.
    QVERIFY(language.size() <= 1);
}

void TestAccountPublicIp::badAddressAnswerRetried_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("empty first field") << QByteArray(";203.0.113.7");
    QTest::newRow("not an address") << QByteArray("<html>;");
}

void TestAccountPublicIp::badAddressAnswerRetried()
{
    QFETCH(QByteArray, body);
    auto s = start([&](FakeBackend& b) {
        // The current request is already counted when the handler runs: requests 1 and 2 get the
        // bad body, and request 3 gets the address.
        b.setHandler(QStringLiteral("/api/myip.php"), [body, &b](const RecordedRequest&) {
            // Bad twice, then good.
            return b.countTo(QStringLiteral("/api/myip.php")) <= 2 ? FakeAnswer::text(body)
                                                                    : FakeAnswer::text("203.0.113.8;");
        });
    });
    QVERIFY(s);
    SettingsController& c = *s->controller;
    QTRY_COMPARE(c.ipInfo()->ip(), QString("203.0.113.8"));
    QCOMPARE(s->backend.countTo(QStringLiteral("/api/myip.php")), 3);
    // The bad answers must not be logged as a received address.
    QVERIFY(LogsWriter::instance()->savedLogs().count("Received current IP:") == 1);
}

QTEST_GUILESS_MAIN(TestAccountPublicIp)
#include "tst_account_publicip.moc"

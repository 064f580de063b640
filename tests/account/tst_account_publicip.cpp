#include "ipinfo.h"
#include "testenv.h"

#include <QtTest>

using namespace zvtest;

class TestAccountPublicIp : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void ipInfoSignals();
    void translatedCountry_data();
    void translatedCountry();
};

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
    info.setIp(QStringLiteral("203.0.113.7"));
    QCOMPARE(ip.size(), 1);

    info.setCountryCode(QStringLiteral("DE"));
    info.setCountry(QStringLiteral("Germany"));
    info.reset();
    QCOMPARE(info.state(), IpInfo::NotAvailable);
    QCOMPARE(info.ip(), QString());
    QCOMPARE(info.countryCode(), QString());
    QCOMPARE(info.storedCountry(), QStringLiteral("Germany"));   // the name stays
    QCOMPARE(code.size(), 2);
    QCOMPARE(ip.size(), 2);
    QCOMPARE(state.size(), 2);
    QCOMPARE(country.size(), 1);

    // A reset of a reset info changes nothing.
    info.reset();
    QCOMPARE(state.size(), 2);
    QCOMPARE(ip.size(), 2);
}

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
        QVERIFY(QDir().mkpath(QStringLiteral("utils/countries/ru")));
        QVERIFY(QFile::copy(fixturesDir() + QStringLiteral("/account/countries/ru/countries.json"),
                            IpInfo::countryNamesFile(QStringLiteral("ru"))));
    }
    QLocale::setDefault(QLocale(locale));
    IpInfo info;
    info.setCountryCode(code);
    info.setCountry(code == QLatin1String("DE") ? QStringLiteral("Germany") : QStringLiteral("Japan"));
    QCOMPARE(info.country(), expected);
}

QTEST_GUILESS_MAIN(TestAccountPublicIp)
#include "tst_account_publicip.moc"

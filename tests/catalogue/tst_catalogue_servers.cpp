/*
 * Checks the figures a Ping derives from its samples, how VPNServer finds a service and splits its
 * name, and the favourite and optimal marks kept in the settings file. The figures, lookup and
 * names are table-driven: Qt Test calls the test slot once for each row of the matching _data
 * slot. Tests of the marks create a TestWorkDir before the first server, then read the settings
 * back through a QSettings of their own. Marks belong to a server id and not to an object, so a
 * second VPNServer with the same id finds them.
 */
#include "core/appsettings.h"
#include "catalogue/ping.h"
#include "testenv.h"
#include "catalogue/vpnserver.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestCatalogueServers : public QObject
{
    Q_OBJECT
private slots:
    void pingFigures_data();
    void pingFigures();
    void pingKeepsFourSamples();
    void serviceLookup_data();
    void serviceLookup();
    void localizedName_data();
    void localizedName();
    void marksSurviveRestart();
    void setFavouriteAlwaysWritesAndEmits();
    void defaultsDropFavouritesOnly();
};

void TestCatalogueServers::pingFigures_data()
{
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("signal");
    QTest::addColumn<double>("speed");

    // Without samples the average is 1 while minimum and maximum are 0, and the signal is still
    // the best one. Code that has to tell an unpinged server from a fast one needs hasSamples().
    QTest::newRow("no samples") << QList<int>{} << 1 << 0 << 0 << 3 << 0.0;
    // 10 + 20 + 30 + 41 = 101, and 101 / 4 is cut to 25. That falls in the range 21 to 60, hence
    // signal 2; the minimum of 10 alone would have given 3.
    QTest::newRow("four samples") << QList<int>{10, 20, 30, 41} << 25 << 10 << 41 << 2 << 1.0;
    // Under a millisecond is the best answer there is, not a dead server.
    QTest::newRow("sub-millisecond") << QList<int>{0} << 0 << 0 << 0 << 3 << 0.0;
    QTest::newRow("signal 3 upper bound") << QList<int>{20} << 20 << 20 << 20 << 3 << 1.0;
    QTest::newRow("signal 2 lower bound") << QList<int>{21} << 21 << 21 << 21 << 2 << 1.0;
    QTest::newRow("signal 2 upper bound") << QList<int>{60} << 60 << 60 << 60 << 2 << 0.0;
    // 261 / 2 is cut to 130. Anything from 61 upwards is signal 1.
    QTest::newRow("signal 1") << QList<int>{61, 200} << 130 << 61 << 200 << 1 << 0.0;
    // 3 / 2 is cut to 1. The speed is 21.0 here but 0.0 for an average of 0 in the row above, so a
    // speed of zero does not mean a slow server.
    QTest::newRow("mean truncates") << QList<int>{1, 2} << 1 << 1 << 2 << 3 << 21.0;
}

void TestCatalogueServers::pingFigures()
{
    QFETCH(QList<int>, samples);
    Ping ping;
    QSignalSpy changed(&ping, &Ping::pingChanged);
    for (int s : samples)
        ping.addSample(s);
    QCOMPARE(changed.count(), samples.size());
    QTEST(ping.average(), "average");
    QTEST(ping.minimum(), "minimum");
    QTEST(ping.maximum(), "maximum");
    QTEST(ping.signal(), "signal");
    QTEST(ping.speed(), "speed");
}

void TestCatalogueServers::pingKeepsFourSamples()
{
    VPNServer server;
    QSignalSpy serverChanged(&server, &VPNServer::pingChanged);
    // The fifth sample pushes out the oldest, 5, and leaves 6 + 7 + 8 + 100 = 121, whose quarter
    // is cut to 30. The server passes on the signal for each of the five, including the one that
    // replaces a sample.
    for (int s : {5, 6, 7, 8, 100})
        server.pingData()->addSample(s);
    QCOMPARE(server.pingData()->sampleList(), (QVector<qint32>{6, 7, 8, 100}));
    QCOMPARE(server.pingData()->average(), 30);
    QCOMPARE(serverChanged.count(), 5);
}

void TestCatalogueServers::serviceLookup_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");

    QTest::newRow("tcp-client") << "tcp-client" << "ovpn_tcp" << 443;
    QTest::newRow("udp") << "udp" << "ovpn_udp" << 1194;
    // The text holds both words and is no stored name itself, so the order in which the lookup
    // tries them decides.
    QTest::newRow("tcp wins over udp") << "udp-over-tcp" << "ovpn_tcp" << 443;
    QTest::newRow("l2tp stored") << "l2tp" << "l2tp" << 1701;
    // A failed lookup returns an empty record with port 0 and a null address, so callers have to
    // test the name.
    QTest::newRow("pptp missing") << "pptp" << "" << 0;
    QTest::newRow("case-sensitive") << "TCP" << "" << 0;
}

void TestCatalogueServers::serviceLookup()
{
    QFETCH(QString, protocol);
    VPNServer server;
    server.insertService("ovpn_tcp", ServiceRecord{1, 443, "ovpn_tcp", QHostAddress("127.0.0.1"), {}});
    server.insertService("ovpn_udp", ServiceRecord{2, 1194, "ovpn_udp", QHostAddress("127.0.0.2"), {}});
    server.insertService("l2tp", ServiceRecord{3, 1701, "l2tp", QHostAddress("127.0.0.3"), {}});
    const ServiceRecord r = server.service(protocol);
    QTEST(r.name, "name");
    QTEST(r.port, "port");
    if (r.name.isEmpty())
        QVERIFY(r.ip.isNull());
    QCOMPARE(server.services().size(), 3); // the lookup adds nothing
}

void TestCatalogueServers::localizedName_data()
{
    QTest::addColumn<QString>("nameEn");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("server");

    // The separator is a comma followed by a blank, and the part before it is the country. Without
    // that exact pair the whole text becomes the country and the server part stays empty.
    QTest::newRow("english") << "Russia, Moscow R1" << "en" << "Russia" << "Moscow R1";
    QTest::newRow("russian") << "Russia, Moscow R1" << "ru" << "Россия" << "Москва R1";
    QTest::newRow("comma without blank") << "Russia,Moscow" << "en" << "Russia,Moscow" << "";
    QTest::newRow("no comma") << "Russia" << "de" << "Russia" << "";
}

void TestCatalogueServers::localizedName()
{
    QFETCH(QString, nameEn);
    QFETCH(QString, language);
    VPNServer server;
    server.setNameEn(nameEn);
    // Set in every row, so the "en" and "de" rows also show that the Russian name is used for "ru"
    // alone.
    server.setNameRu("Россия, Москва R1");
    QString country, name;
    server.splitLocalizedName(language, &country, &name);
    QTEST(country, "country");
    QTEST(name, "server");
    server.splitLocalizedName(language, nullptr, nullptr); // either output may be left out
}

void TestCatalogueServers::marksSurviveRestart()
{
    zvtest::TestWorkDir dir;
    {
        // An id without stored marks is no favourite but counts as optimal. Both marks are set
        // against these defaults, so reading defaults back later could not pass. The scope ends
        // the first server before the second one looks.
        VPNServer server;
        server.setId(42);
        QVERIFY(!server.isFavourite());
        QVERIFY(server.isOptimal());
        server.setFavourite(true);
        server.setOptimal(false);
    }
    // A new list (or a new run) finds the marks by id.
    VPNServer again;
    again.setId(42);
    QVERIFY(again.isFavourite());
    QVERIFY(!again.isOptimal());
    VPNServer other;
    other.setId(43);
    QVERIFY(!other.isFavourite());
    QVERIFY(other.isOptimal());

    // QSettings objects on the same file share their contents within a process, so no sync() is
    // needed before reading.
    QSettings file(dir.filePath("Zentrava"), QSettings::IniFormat);
    QCOMPARE(file.value("FavouriteServers/42/favourite").toBool(), true);
    QVERIFY(file.value("FavouriteServers/42/added").toDateTime().isValid());
    QCOMPARE(file.value("OptimalServers/42/isOptimal").toBool(), false);
}

void TestCatalogueServers::setFavouriteAlwaysWritesAndEmits()
{
    zvtest::TestWorkDir dir;
    VPNServer server;
    server.setId(7);
    QSignalSpy changed(&server, &VPNServer::isFavouriteChanged);
    // The server is no favourite already, yet the call still writes both keys and emits.
    server.setFavourite(false);
    QCOMPARE(changed.count(), 1);
    QSettings file(dir.filePath("Zentrava"), QSettings::IniFormat);
    QVERIFY(file.contains("FavouriteServers/7/favourite"));
    QVERIFY(file.contains("FavouriteServers/7/added"));
    // The key exists but holds no valid date, so a reader has to check the date and not just
    // contains().
    QVERIFY(!file.value("FavouriteServers/7/added").toDateTime().isValid());
}

void TestCatalogueServers::defaultsDropFavouritesOnly()
{
    zvtest::TestWorkDir dir;
    VPNServer a, b;
    a.setId(1);
    b.setId(2);
    a.setFavourite(true);
    a.setOptimal(false);
    // The spies come after setFavourite(), so they count only what the defaults cause.
    QSignalSpy aChanged(&a, &VPNServer::isFavouriteChanged);
    QSignalSpy bChanged(&b, &VPNServer::isFavouriteChanged);
    AppSettings::instance()->applyDefaultSettings();
    QCOMPARE(aChanged.count(), 1);
    // Server b was never a favourite and is notified all the same: the signal asks for a fresh
    // read and does not prove a change.
    QCOMPARE(bChanged.count(), 1);
    QVERIFY(!a.isFavourite());
    QVERIFY(!a.isOptimal()); // the optimal marks are not a default setting
}

QTEST_GUILESS_MAIN(TestCatalogueServers)
#include "tst_catalogue_servers.moc"

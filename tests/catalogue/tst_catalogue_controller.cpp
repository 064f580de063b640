#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "testenv.h"
#include "catalogue/vpnserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Names are relative to the catalogue folder, which lets a row reach the backend's fixture through
// "../". A missing file ends the whole program, because an empty result could pass for a list that
// is rejected on purpose.
QByteArray fixture(const QString& name)
{
    QFile f(zvtest::fixturesDir() + "/catalogue/" + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Takes the general model type so that it serves the server table and its favourites model alike.
// Row order is kept, and placeholder rows show up as -1.
QList<int> rowIds(QAbstractItemModel* model)
{
    QList<int> list;
    for (int r = 0; r < model->rowCount(); ++r)
        list.append(model->index(r, 0).data(ServerModel::IdRole).toInt());
    return list;
}

QStringList countryCodes(CountryModel* model)
{
    QStringList codes;
    for (int r = 0; r < model->rowCount(); ++r)
        codes.append(model->countryCodeAt(r));
    // Sorted so that comparisons don't depend on the order in which the model lists its countries.
    codes.sort();
    return codes;
}

// Builds one server for each weight: index i gets id i + 1 and country C0 or C1 in turn, so odd
// ids are in C0 and even ids in C1. Both OpenVPN services are included because a server without
// them would be dropped.
QByteArray weightedList(const QList<int>& priorities)
{
    QByteArray xml = "<servers>";
    for (int i = 0; i < priorities.size(); ++i) {
        xml += QStringLiteral("<s><id>%1</id><country_code>C%2</country_code><name_en>Land, S%1</name_en>"
                              "<random_priority>%3</random_priority><public_ips><ip>::1</ip></public_ips>"
                              "<services><ovpn_tcp/><ovpn_udp/></services></s>")
                   .arg(i + 1)
                   .arg(i % 2)
                   .arg(priorities.at(i))
                   .toUtf8();
    }
    return xml + "</servers>";
}

} // namespace

class TestCatalogueController : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir.reset(new zvtest::TestWorkDir); }
    void cleanup() { m_dir.reset(); }

    void fixtureLists_data();
    void fixtureLists();
    void parsedFields();
    void elementText_data();
    void elementText();
    void unusableListKeepsCatalogue();
    void newListReplacesCatalogue();
    void selection();
    void serverSelectedFallbacks();
    void optimalPickFollowsWeights();
    void pickExclusions();
    void emptyCatalogueNeverFails();
    void resetServers();
    void marksSurviveRestart();

private:
    QScopedPointer<zvtest::TestWorkDir> m_dir;
};

void TestCatalogueController::fixtureLists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QList<int>>("ids"); // every server row, placeholders as -1
    QTest::addColumn<QStringList>("countries");
    QTest::addColumn<QList<int>>("pinged"); // the pinger's id map

    // Four placeholders with id -1 are expected whenever a usable list has no Russian server; this
    // is also why RU appears among the countries of such lists. The row that has its own RU server
    // expects none.
    const QList<int> placeholders{-1, -1, -1, -1};
    QTest::newRow("valid") << "valid.xml" << true << (QList<int>{11, 12, 21, 31} + placeholders)
                           << QStringList{"DE", "NL", "RU", "US"} << QList<int>{11, 12, 21, 31};
    QTest::newRow("empty") << "empty.xml" << false << QList<int>{} << QStringList{} << QList<int>{};
    QTest::newRow("one server") << "one_server.xml" << true << (QList<int>{5} + placeholders)
                                << QStringList{"FI", "RU"} << QList<int>{5};
    // Only servers with both OpenVPN services are kept; tag names are case-sensitive.
    QTest::newRow("missing services") << "missing_services.xml" << true << (QList<int>{43} + placeholders)
                                      << QStringList{"RU", "SE"} << QList<int>{43};
    // Both servers with id 7 keep their table rows, but the id map has one key for them.
    // serverSelectedFallbacks() checks which of the two it holds.
    QTest::newRow("duplicate ids") << "duplicate_ids.xml" << true << (QList<int>{7, 7} + placeholders)
                                   << QStringList{"FR", "GB", "RU"} << QList<int>{7};
    QTest::newRow("unknown countries") << "unknown_countries.xml" << true << (QList<int>{51, 52, 53, 54} + placeholders)
                                       << QStringList{"", "RU", "U.", "UA", "XX"} << QList<int>{51, 52, 53, 54};
    QTest::newRow("list with RU") << "with_ru.xml" << true << QList<int>{61, 62} << QStringList{"DE", "RU"}
                                  << QList<int>{61, 62};
    QTest::newRow("unsafe names") << "unsafe_names.xml" << true << (QList<int>{85} + placeholders)
                                  << QStringList{"DE", "RU"} << QList<int>{85};
    // The backend's own fixture: one XML shape for both.
    QTest::newRow("backend fixture") << "../backend/serverlist.xml" << true << (QList<int>{101, 102} + placeholders)
                                     << QStringList{"DE", "NL", "RU"} << QList<int>{101, 102};
    QTest::newRow("malformed") << "malformed.xml" << false << QList<int>{} << QStringList{} << QList<int>{};
    // The empty file name is a marker: fixtureLists() replaces it with text that isn't XML.
    QTest::newRow("not xml") << "" << false << QList<int>{} << QStringList{} << QList<int>{};
}

void TestCatalogueController::fixtureLists()
{
    QFETCH(QString, file);
    QFETCH(bool, success);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, countries);
    QFETCH(QList<int>, pinged);

    ServersController c;
    QSignalSpy finished(&c, SIGNAL(processServersDataFinished(bool)));
    if (QByteArray(QTest::currentDataTag()) == "unsafe names") {
        // ignoreMessage() also fails the test if the announced warning doesn't come, so this
        // proves that all four servers were skipped with a warning.
        for (int id : {81, 82, 83, 84})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("Skipping server %1 with an unsafe name").arg(id)));
    }
    c.processServersData(file.isEmpty() ? QByteArray("this is not xml") : fixture(file));
    c.pingService()->stop();

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), success);
    QCOMPARE(rowIds(c.selectedServers()), ids);
    QCOMPARE(countryCodes(c.countries()), countries);
    // Sorted for a fixed order. The expected list has no -1, so placeholders must not reach the
    // pinger.
    QList<int> mapIds = c.idMap().keys();
    std::sort(mapIds.begin(), mapIds.end());
    QCOMPARE(mapIds, pinged);
    QCOMPARE(c.isServers(), success);

    // Each country row lists exactly the servers filed under its code, whatever the code holds.
    for (int r = 0; r < c.countries()->rowCount(); ++r) {
        const QString code = c.countries()->countryCodeAt(r);
        int expected = 0;
        // Counts the rows by hand from the server table and compares the sum with the model's own
        // count. This also covers the empty code, which could be mistaken for "all countries".
        for (int s = 0; s < c.selectedServers()->rowCount(); ++s)
            expected += c.selectedServers()->serverAt(s)->countryCode() == code ? 1 : 0;
        QCOMPARE(c.countries()->index(r).data(CountryModel::CountRole).toInt(), expected);
    }
}

void TestCatalogueController::parsedFields()
{
    ServersController c;
    c.processServersData(fixture("valid.xml"));
    c.pingService()->stop();
    VPNServer* s = c.serverById(11);
    QVERIFY(s);
    QCOMPARE(s->countryCode(), QString("DE"));
    QCOMPARE(s->nameEn(), QString("Germany, Frankfurt 1"));
    QCOMPARE(s->nameRu(), QString("Германия, Франкфурт 1"));
    QCOMPARE(s->lanIp(), QHostAddress("10.8.11.1"));
    QCOMPARE(s->randomPriority(), 10);
    // Both addresses are kept, in this order.
    QCOMPARE(s->publicIPList(), (QStringList{"127.0.0.11", "127.0.1.11"}));
    const ServiceRecord udp = s->service("udp");
    QCOMPARE(udp.name, QString("ovpn_udp"));
    QCOMPARE(udp.serviceId, 111);
    QCOMPARE(udp.port, 1194);
    QCOMPARE(udp.ip, QHostAddress("127.0.0.11"));
    QCOMPARE(udp.vpnSubnet, QHostAddress("10.11.1.0"));
    QCOMPARE(s->service("pptp").port, 1723);

    // A service element without a field keeps the value of the service read before it; "ID" is not "id".
    ServersController one;
    one.processServersData(fixture("one_server.xml"));
    one.pingService()->stop();
    VPNServer* f = one.serverById(5);
    // The lookup by 5 and the stored id are checked together, so a server filed under one id but
    // carrying another would fail.
    QVERIFY(f && f->id() == 5);
    const ServiceRecord l2tp = f->service("l2tp");
    QCOMPARE(l2tp.ip, QHostAddress("127.0.0.6"));
    QCOMPARE(l2tp.port, 1194);
    QCOMPARE(l2tp.serviceId, 51);
}

void TestCatalogueController::elementText_data()
{
    QTest::addColumn<QByteArray>("fields"); // inside the one server, before its services
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QByteArray("<country_code>DE</country_code><name_en>Land, S1</name_en>") << "DE"
                           << "Land, S1";
    // White space alone is no text; white space around text stays.
    QTest::newRow("blank") << QByteArray("<country_code> \n </country_code><name_en> Land, S1 </name_en>") << ""
                           << " Land, S1 ";
    QTest::newRow("nested and commented") << QByteArray("<country_code><b>D</b>\n<i>E</i></country_code>"
                                                        "<name_en>Land, <!-- x -->S<b>1</b></name_en>")
                                          << "DE" << "Land, S1";
    QTest::newRow("entities and CDATA") << QByteArray("<country_code>&#68;E</country_code>"
                                                      "<name_en>Land &amp; Sea, <![CDATA[S<1>]]></name_en>")
                                        << "DE" << "Land & Sea, S<1>";
    // Only the server's own children count, by their whole tag name; a later one overwrites.
    QTest::newRow("foreign tags") << QByteArray("<country_code>DE</country_code><x:country_code xmlns:x=\"urn:x\">FR"
                                                "</x:country_code><extra><country_code>NL</country_code></extra>"
                                                "<name_en>A, B</name_en><name_en>Land, S1</name_en>")
                                  << "DE" << "Land, S1";
}

void TestCatalogueController::elementText()
{
    QFETCH(QByteArray, fields);
    // The spaces around 7 are deliberate: the id must still be read as the number 7. The comment
    // and line breaks between the elements must not count as servers.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<servers>\n  <!-- list -->\n  <server><id> 7 </id>" + fields
                           + "<services><ovpn_tcp/><ovpn_udp/></services></server>\n</servers>\n";
    const QList<VPNServer*> servers = ServersController::parseServerList(xml);
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers.first()->id(), 7);
    QTEST(servers.first()->countryCode(), "code");
    QTEST(servers.first()->nameEn(), "name");
    // parseServerList() is called without a controller here, so the test has to delete the servers
    // it gets back.
    qDeleteAll(servers);

    // The same server in a document that breaks after it yields nothing.
    QVERIFY(ServersController::parseServerList(QByteArray(xml).replace("</servers>", "</servers><more/>")).isEmpty());
    QVERIFY(ServersController::parseServerList(QByteArray(xml).replace("</servers>\n", "")).isEmpty());
}

void TestCatalogueController::unusableListKeepsCatalogue()
{
    ServersController c;
    c.processServersData(fixture("valid.xml"));
    c.pingService()->stop();
    c.serverSelected(21);
    VPNServer* current = c.currentServer();
    QVERIFY(current);
    QSignalSpy currentChanged(&c, &ServersController::currentServerChanged);
    QSignalSpy serversChanged(&c, &ServersController::isServersChanged);

    QSignalSpy finished(&c, SIGNAL(processServersDataFinished(bool)));
    for (const char* bad : {"malformed.xml", "empty.xml"})
        c.processServersData(fixture(bad));
    c.processServersData("<servers><s><id>1</id><services><ovpn_tcp/></services></s></servers>");
    // Nesting that would overflow the stack of the document parser; a body this large is read on a pool
    // thread, so its answer comes later.
    c.processServersData(QByteArray("<a>").repeated(40000) + QByteArray("</a>").repeated(40000));
    QTRY_COMPARE(finished.count(), 4);
    for (const QList<QVariant>& args : qAsConst(finished))
        QCOMPARE(args.first().toBool(), false);
    QCOMPARE(rowIds(c.selectedServers()).size(), 8);
    QCOMPARE(c.currentServer(), current);
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(serversChanged.count(), 0);
    QVERIFY(c.isServers());
}

void TestCatalogueController::newListReplacesCatalogue()
{
    ServersController c;
    c.processServersData(fixture("valid.xml"));
    c.serverSelected(11);
    // QPointer turns null when its object is deleted, which lets the test see the end of the old
    // server without touching freed memory.
    QPointer<VPNServer> old = c.currentServer();
    QSignalSpy currentChanged(&c, &ServersController::currentServerChanged);
    c.processServersData(fixture("with_ru.xml"));
    c.pingService()->stop();
    QCOMPARE(rowIds(c.selectedServers()), (QList<int>{61, 62}));
    QCOMPARE(currentChanged.count(), 1);
    QCOMPARE(c.currentServer(), nullptr);
    // Objects passed to deleteLater() are freed by the event loop, which isn't running here, so
    // the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    // The state tells how the last choice was made, not whether a server is chosen; it stays
    // although the current server is now null.
    QCOMPARE(c.state(), ServersController::ServerSelected);
}

void TestCatalogueController::selection()
{
    ServersController c;
    c.processServersData(fixture("valid.xml"));
    c.pingService()->stop();
    QSignalSpy stateChanged(&c, &ServersController::stateChanged);
    QSignalSpy countryText(&c, &ServersController::selectedCountryChanged);

    c.countrySelected("NL");
    QCOMPARE(c.state(), ServersController::CountrySelected);
    // Exactly one server of the fixture is in NL, so the random pick has a known result.
    QCOMPARE(c.currentServer()->id(), 21);
    QCOMPARE(countryText.count(), 1);
    QVERIFY(c.isLastServerSame(21));
    QVERIFY(!c.isLastServerSame(11));

    // A code that is not in the table is the automatic choice among all countries.
    c.countrySelected("ZZ");
    QCOMPARE(c.state(), ServersController::Optimal);
    // Any of the four real servers may be drawn, so the test checks membership. A placeholder with
    // id -1 would fail.
    QVERIFY(QList<int>({11, 12, 21, 31}).contains(c.currentServer()->id()));

    c.serverSelected(31);
    QCOMPARE(c.state(), ServersController::ServerSelected);
    QCOMPARE(c.currentServer()->id(), 31);
    // One change for each of the three calls: to CountrySelected, to Optimal and to
    // ServerSelected.
    QCOMPARE(stateChanged.count(), 3);

    // The displayed names follow the system language, so the test works out which of the two to
    // expect. Country and server are the parts before and after the comma, as in "Germany,
    // Frankfurt 1".
    const bool russian = QLocale().uiLanguages().value(0).startsWith("ru");
    QCOMPARE(c.selectedCountry(), russian ? QString("США") : QString("United States"));
    QCOMPARE(c.selectedServer(), russian ? QString("Нью-Йорк") : QString("New York"));
    // Lower case is used on purpose: the comparison must ignore case, also for Cyrillic letters.
    QVERIFY(c.isLastCountrySame(russian ? "сша" : "united states"));

    // Placeholders are listed but never chosen by a pick, and show no name.
    c.countrySelected("RU");
    QCOMPARE(c.currentServer(), nullptr);
    // Selecting by id does reach a placeholder, unlike the pick by country just above. demo()
    // tells it apart from a real server.
    c.serverSelected(-1);
    QVERIFY(c.currentServer() && c.currentServer()->demo());
    QCOMPARE(c.selectedCountry(), QString());
    QCOMPARE(c.selectedServer(), QString());
    QVERIFY(c.isLastCountrySame(""));
}

void TestCatalogueController::serverSelectedFallbacks()
{
    ServersController c;
    c.processServersData(fixture("duplicate_ids.xml"));
    c.pingService()->stop();
    // The pinger's map holds the later of two servers with one id; the lookup walks the table.
    QCOMPARE(c.idMap().value(7)->countryCode(), QString("GB"));
    c.serverSelected(7);
    QCOMPARE(c.currentServer()->id(), 7);

    // Unknown id: the first server filed under the empty code, else the automatic choice.
    ServersController u;
    u.processServersData(fixture("unknown_countries.xml"));
    u.pingService()->stop();
    // No server has id 999. Server 52 is the first with an empty country code, and the state
    // counts as a direct choice.
    u.serverSelected(999);
    QCOMPARE(u.currentServer()->id(), 52);
    QCOMPARE(u.state(), ServersController::ServerSelected);

    // The list with duplicate ids has no server under the empty code, so the same unknown id ends
    // in the automatic choice here.
    c.serverSelected(999);
    QCOMPARE(c.state(), ServersController::Optimal);
    QVERIFY(c.currentServer());
}

void TestCatalogueController::optimalPickFollowsWeights()
{
    ServersController c;
    // The weights add up to 10, so servers 1, 2 and 3 should be drawn in 10, 30 and 60 percent of
    // cases and server 4 not at all.
    c.processServersData(weightedList({1, 3, 6, 0}));
    c.pingService()->stop();
    QHash<int, int> counts;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i)
        ++counts[c.pickServer(QString())->id()];
    QCOMPARE(counts.value(4), 0); // weight 0 is never drawn
    const QHash<int, double> share{{1, 0.1}, {2, 0.3}, {3, 0.6}};
    for (auto it = share.constBegin(); it != share.constEnd(); ++it)
        QVERIFY2(qAbs(counts.value(it.key()) / double(draws) - it.value()) < 0.03,
                 qPrintable(QString("server %1 drawn %2 times").arg(it.key()).arg(counts.value(it.key()))));

    // Within a country (C1 holds servers 2 and 4): only the weighted one.
    for (int i = 0; i < 200; ++i)
        QCOMPARE(c.pickServer("C1")->id(), 2);
}

void TestCatalogueController::pickExclusions()
{
    ServersController c;
    // Ids 1 and 3 are in C0 with weights 5 and 2; id 2 is in C1 with -7. Adding the negative
    // weight to the total would give zero and spoil the draw, so it has to be left out.
    c.processServersData(weightedList({5, -7, 2}));
    c.pingService()->stop();
    c.serverById(1)->setOptimal(false);
    // Server 1 is unmarked, server 2 has a negative weight: only server 3 can be drawn.
    for (int i = 0; i < 200; ++i)
        QCOMPARE(c.pickServer(QString())->id(), 3);
    // Now neither server of C0 is marked as optimal. The selection must end with no server instead
    // of falling back to an unmarked one.
    c.serverById(3)->setOptimal(false);
    c.countrySelected("C0");
    QCOMPARE(c.currentServer(), nullptr);

    // Only negative or zero weights: no server and no division by zero.
    ServersController z;
    z.processServersData(weightedList({0, -3, 3 - 3}));
    z.pingService()->stop();
    QCOMPARE(z.pickServer(QString()), nullptr);
    z.countrySelected();
    QCOMPARE(z.currentServer(), nullptr);
    // The state changes to Optimal even though there was nothing to pick.
    QCOMPARE(z.state(), ServersController::Optimal);
}

void TestCatalogueController::emptyCatalogueNeverFails()
{
    ServersController c;
    QSignalSpy currentChanged(&c, &ServersController::currentServerChanged);
    c.countrySelected();
    c.countrySelected("DE");
    c.serverSelected(1);
    QCOMPARE(c.pickServer(QString()), nullptr);
    // Without servers there is no row count to wrap around, so the lookup returns -1, and the one
    // for countries returns an empty string.
    QCOMPARE(c.getServerIdByNumberMas(0), -1);
    QCOMPARE(c.getServerIdByNumberMas(-5), -1);
    QCOMPARE(c.getCountryByNumberMas(3), QString());
    // -1 is what the lookup above returns for "no server", yet it must not count as equal to a
    // missing current server.
    QVERIFY(!c.isLastServerSame(-1));
    QCOMPARE(currentChanged.count(), 0);
    QVERIFY(!c.isServers());

    c.processServersData(fixture("valid.xml"));
    c.pingService()->stop();
    // Numbers wrap around the 8 rows, four servers and four placeholders: 9 leads to row 1, and -1
    // to the last row, 7. A plain C++ remainder would give -1 for the latter.
    QCOMPARE(c.getServerIdByNumberMas(9), c.selectedServers()->serverAt(1)->id());
    QCOMPARE(c.getServerIdByNumberMas(-1), c.selectedServers()->serverAt(7)->id());
}

void TestCatalogueController::resetServers()
{
    ServersController c;
    c.processServersData(fixture("valid.xml"));
    c.pingService()->stop();
    c.countrySelected("DE");
    QSignalSpy currentChanged(&c, &ServersController::currentServerChanged);
    QSignalSpy serversChanged(&c, &ServersController::isServersChanged);
    c.resetServers();
    QCOMPARE(currentChanged.count(), 1);
    // The signal must already carry null, so that listeners don't hold on to a server about to be
    // deleted.
    QCOMPARE(currentChanged.first().first().value<VPNServer*>(), nullptr);
    QCOMPARE(serversChanged.count(), 1);
    // Resetting empties the lists but keeps the way of choosing, as newListReplacesCatalogue()
    // also expects.
    QCOMPARE(c.state(), ServersController::CountrySelected);
    QCOMPARE(c.selectedServers()->rowCount(), 0);
    QCOMPARE(c.countries()->rowCount(), 0);
    QVERIFY(!c.isServers());
    c.resetServers();
    QCOMPARE(currentChanged.count(), 1); // nothing chosen: no change
    // The pinger has nothing left to reach once the servers are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old servers have really been deleted by now, so start() must find an empty map and stay
    // idle instead of following stale pointers.
    c.pingService()->start();
    QVERIFY(!c.pingService()->running());
}

void TestCatalogueController::marksSurviveRestart()
{
    {
        // The inner block destroys this controller before the next one is built, so the marks
        // can't be passed on through shared server objects.
        ServersController before;
        before.processServersData(fixture("valid.xml"));
        before.pingService()->stop();
        before.serverById(11)->setFavourite(true);
        // Servers 12, 21 and 31 lose the mark, which leaves 11 as the single candidate for the
        // picks at the end.
        before.serverById(12)->setOptimal(false);
        before.serverById(21)->setOptimal(false);
        before.serverById(31)->setOptimal(false);
    }
    // A later run (a new controller reading the same settings file) finds the marks by id.
    ServersController after;
    after.processServersData(fixture("valid.xml"));
    after.pingService()->stop();
    QCOMPARE(rowIds(after.selectedServers()->favouriteModel()), QList<int>{11});
    // Loading the marks restores favourites, but it must not choose a server.
    QVERIFY(!after.selectedServers()->selected());
    // One draw could hit 11 by luck even if the marks were lost; fifty in a row make that very
    // unlikely.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(after.pickServer(QString())->id(), 11);
}

QTEST_GUILESS_MAIN(TestCatalogueController)
#include "tst_catalogue_controller.moc"

// The catalogue's models against a plain reference: seeded random server lists, each checked row by row
// against a grouping written the simplest way (every server row compared with every country code).
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "catalogue/vpnserver.h"
#include "testenv.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Generated
{
    QByteArray xml;
    QList<int> keptIds; // the servers the catalogue must list, in document order
    bool keptRu = false; // one of them is filed under "RU" exactly
};

// Codes that differ only in case, that look like patterns, and a non-ASCII one.
const QStringList kCodes = {"DE", "de", "De", "NL", "US", "U.", "(", "ÄX", "äx", "RU", "ru", "C1", "C2", "C3"};

Generated generateList(QRandomGenerator& rng, int count, bool withRu)
{
    Generated g;
    g.xml = "<servers>";
    for (int i = 0; i < count; ++i) {
        QString code = kCodes.at(rng.bounded(kCodes.size()));
        if (!withRu && code == "RU")
            code = "ru";
        const int id = 1 + rng.bounded(count + 1); // duplicates now and then
        const bool bothServices = rng.bounded(10) != 0;
        const QString name = rng.bounded(8) == 0 ? QStringLiteral("Nameless%1").arg(i)
                                                 : QStringLiteral("Land %1, Town %2").arg(code).arg(rng.bounded(1000));
        g.xml += QStringLiteral("<s><id>%1</id><country_code>%2</country_code><name_en>%3</name_en><name_ru>%3</name_ru>"
                                "<random_priority>%4</random_priority><public_ips><ip>127.0.%5.%6</ip></public_ips>"
                                "<services><ovpn_tcp><port>443</port></ovpn_tcp>%7</services></s>")
                     .arg(id)
                     .arg(code.toHtmlEscaped())
                     .arg(name)
                     .arg(rng.bounded(5))
                     .arg(rng.bounded(256))
                     .arg(1 + rng.bounded(254))
                     .arg(bothServices ? "<ovpn_udp><port>1194</port></ovpn_udp>" : "")
                     .toUtf8();
        if (bothServices) {
            g.keptIds.append(id);
            g.keptRu |= code == "RU";
        }
    }
    g.xml += "</servers>";
    return g;
}

QList<int> ids(const QAbstractItemModel* model)
{
    QList<int> list;
    for (int r = 0; r < model->rowCount(); ++r)
        list.append(model->index(r, 0).data(ServerModel::IdRole).toInt());
    return list;
}

// The reference: the rows of the server model whose code equals the country's, ignoring case, in order.
QList<int> referenceRows(ServerModel* servers, const QString& code)
{
    QList<int> rows;
    for (int r = 0; r < servers->rowCount(); ++r) {
        if (servers->serverAt(r)->countryCode().compare(code, Qt::CaseInsensitive) == 0)
            rows.append(r);
    }
    return rows;
}

QSortFilterProxyModel* serversOf(CountryModel* countries, int row)
{
    return countries->index(row).data(CountryModel::ServersRole).value<QSortFilterProxyModel*>();
}

// Every country row against the reference grouping, every role.
void compareWithReference(ServersController& c)
{
    ServerModel* servers = c.selectedServers();
    CountryModel* countries = c.countries();
    QStringList codes;
    for (int r = 0; r < servers->rowCount(); ++r) {
        if (!codes.contains(servers->serverAt(r)->countryCode()))
            codes.append(servers->serverAt(r)->countryCode());
    }
    QCOMPARE(countries->rowCount(), codes.size());
    for (int row = 0; row < countries->rowCount(); ++row) {
        const QString code = countries->countryCodeAt(row);
        QVERIFY2(codes.contains(code), qPrintable(code));
        const QList<int> rows = referenceRows(servers, code);
        QList<int> expected;
        bool down = true, optimal = true, demo = true;
        for (int r : rows) {
            const QModelIndex i = servers->index(r);
            expected.append(i.data(ServerModel::IdRole).toInt());
            down &= i.data(ServerModel::IsDownRole).toBool();
            optimal &= i.data(ServerModel::IsOptimalRole).toBool();
            demo &= i.data(ServerModel::DemoRole).toBool();
        }
        const QModelIndex country = countries->index(row);
        QCOMPARE(ids(serversOf(countries, row)), expected);
        QCOMPARE(country.data(CountryModel::CountRole).toInt(), rows.size());
        QCOMPARE(country.data(CountryModel::NameRole).toString(),
                 servers->index(rows.first()).data(ServerModel::CountryRole).toString());
        QCOMPARE(country.data(CountryModel::IsDownRole).toBool(), down);
        QCOMPARE(country.data(CountryModel::IsOptimalRole).toBool(), optimal);
        QCOMPARE(country.data(CountryModel::DemoRole).toBool(), demo);
    }
}

// Counts the server model's reads of the country code, which the grouping may make once per server.
class CountingServerModel : public ServerModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        codeReads += role == IsocodeRole;
        return ServerModel::data(index, role);
    }
    mutable int codeReads = 0;
};

} // namespace

class TestCatalogueGrouping : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir.reset(new zvtest::TestWorkDir); }
    void cleanup() { m_dir.reset(); }

    void generatedLists();
    void changesReachTheirCountry();
    void largeListBuildsLater();
    void groupingIsLinear();

private:
    QScopedPointer<zvtest::TestWorkDir> m_dir;
};

void TestCatalogueGrouping::generatedLists()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    for (int round = 0; round < 30; ++round) {
        const int count = round < 3 ? round : rng.bounded(300);
        const Generated g = generateList(rng, count, rng.bounded(2) == 0);
        ServersController c;
        QAbstractItemModelTester tester(c.countries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        c.processServersData(g.xml);
        c.pingService()->stop();
        // Four placeholders follow when no server is filed under "RU" exactly.
        QList<int> expected = g.keptIds;
        if (!expected.isEmpty() && !g.keptRu)
            expected << -1 << -1 << -1 << -1;
        QCOMPARE(ids(c.selectedServers()), expected);
        compareWithReference(c);
        if (QTest::currentTestFailed()) {
            qWarning("failed with seed %u, round %d, %d servers", seed, round, count);
            return;
        }
    }
}

void TestCatalogueGrouping::changesReachTheirCountry()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    ServersController c;
    c.processServersData(generateList(rng, 200, true).xml);
    c.pingService()->stop();
    ServerModel* servers = c.selectedServers();
    CountryModel* countries = c.countries();
    QSignalSpy changed(countries, &QAbstractItemModel::dataChanged);
    for (int step = 0; step < 60; ++step) {
        changed.clear();
        const int pick = rng.bounded(3);
        if (pick == 0) {
            // A sample reaches exactly the countries whose code matches the server's.
            VPNServer* server = servers->serverAt(rng.bounded(servers->rowCount()));
            server->pingData()->addSample(rng.bounded(2) ? 0 : 40);
            QSet<int> expected, got;
            for (int row = 0; row < countries->rowCount(); ++row) {
                if (countries->countryCodeAt(row).compare(server->countryCode(), Qt::CaseInsensitive) == 0)
                    expected.insert(row);
            }
            for (const QList<QVariant>& args : qAsConst(changed)) {
                QCOMPARE(args.at(2).value<QVector<int>>(), QVector<int>{CountryModel::IsDownRole});
                got.insert(args.at(0).toModelIndex().row());
            }
            QCOMPARE(got, expected);
        } else if (pick == 1) {
            const int row = rng.bounded(countries->rowCount());
            QVERIFY(countries->setData(countries->index(row), rng.bounded(2) == 0, CountryModel::IsOptimalRole));
        } else {
            servers->selectAll(rng.bounded(2) == 0);
        }
        compareWithReference(c);
        if (QTest::currentTestFailed()) {
            qWarning("failed with seed %u at step %d", seed, step);
            return;
        }
    }
}

void TestCatalogueGrouping::largeListBuildsLater()
{
    // The same list, once small enough to build at once and once padded past the size that is read on a pool
    // thread and built in steps: the same rows either way, and a reset drops a build still under way.
    QRandomGenerator rng(7);
    const Generated g = generateList(rng, 400, true);
    QByteArray padded = g.xml;
    padded.insert(padded.indexOf("<s>"), "<!--" + QByteArray(400 * 1024, 'x') + "-->");

    ServersController small, large;
    small.processServersData(g.xml);
    small.pingService()->stop();
    QSignalSpy finished(&large, SIGNAL(processServersDataFinished(bool)));
    large.processServersData(padded);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!large.isServers());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    large.pingService()->stop();
    QCOMPARE(ids(large.selectedServers()), ids(small.selectedServers()));
    compareWithReference(large);

    large.processServersData(padded);
    large.resetServers();
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(large.selectedServers()->rowCount(), 0);
    // A newer list replaces one still being read.
    large.processServersData(padded);
    large.processServersData(g.xml);
    QCOMPARE(finished.count(), 2);
    QTest::qWait(300);
    QCOMPARE(finished.count(), 2);
    large.pingService()->stop();
    QCOMPARE(ids(large.selectedServers()), ids(small.selectedServers()));
    compareWithReference(large);
    // A list that replaces a built one, at once and in steps.
    large.processServersData(g.xml);
    large.pingService()->stop();
    compareWithReference(large);
    large.processServersData(padded);
    QTRY_COMPARE(finished.count(), 4);
    large.pingService()->stop();
    compareWithReference(large);
}

void TestCatalogueGrouping::groupingIsLinear()
{
    // 3000 servers in 100 countries: one read of each server's code, not one per country and server.
    CountingServerModel servers;
    QList<VPNServer*> list;
    QStringList codes;
    for (int i = 0; i < 3000; ++i) {
        auto* s = new VPNServer;
        s->setId(i);
        s->setCountryCode(QStringLiteral("C%1").arg(i % 100));
        s->setNameEn(QStringLiteral("Land %1, S%2").arg(i % 100).arg(i));
        list.append(s);
        if (i < 100)
            codes.append(s->countryCode());
    }
    servers.appendServers(list);
    CountryModel countries;
    servers.codeReads = 0;
    countries.setCountries(codes, &servers);
    QVERIFY2(servers.codeReads <= 2 * 3000, qPrintable(QString::number(servers.codeReads)));
    QCOMPARE(ids(serversOf(&countries, 0)).size(), 30);
    // A server appended later joins its country.
    auto* late = new VPNServer;
    late->setId(5000);
    late->setCountryCode("c7");
    servers.appendServer(late);
    QCOMPARE(ids(serversOf(&countries, 7)).last(), 5000);
}

QTEST_MAIN(TestCatalogueGrouping)
#include "tst_catalogue_grouping.moc"

/*
 * Tests the list models over VPN servers: ServerModel with its favourite and sort proxies,
 * CountryModel, which groups the servers by country code, and the filter that ServersController
 * sets. The tests build servers with makeServer(), hand them to a model, change a server and check
 * the data, order or signals that follow. CountryModel reads from the ServerModel given to
 * setCountries(), so a change to a server shows in both without a further call.
 */
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "testenv.h"
#include "catalogue/vpnserver.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Creates a server without a parent, so the caller must hand it to a model, which becomes its
// parent. Both languages get the same name, which keeps the results independent of the language in
// use. Without samples the server counts as never pinged, which is not the same as a sample of 0.
VPNServer* makeServer(int id, const QString& code, const QString& name, QList<int> samples = {})
{
    auto* s = new VPNServer;
    s->setId(id);
    s->setCountryCode(code);
    s->setNameEn(name);
    s->setNameRu(name);
    for (int ms : samples)
        s->pingData()->addSample(ms);
    return s;
}

// Reads the ids through the model interface, so a proxy yields them filtered and in its own order.
QList<int> ids(QAbstractItemModel* model)
{
    QList<int> list;
    for (int r = 0; r < model->rowCount(); ++r)
        list.append(model->index(r, 0).data(ServerModel::IdRole).toInt());
    return list;
}

// Finds the row by code, so the tests needn't assume that CountryModel keeps the order in which
// the codes were given. Returns -1 if no row has the code.
int countryRow(CountryModel& model, const QString& code)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.countryCodeAt(r) == code)
            return r;
    }
    return -1;
}

} // namespace

class TestCatalogueModels : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function, so the directory object exists
    // before the models of a test are built and goes only after they are destroyed.
    void init() { m_dir.reset(new zvtest::TestWorkDir); }
    void cleanup() { m_dir.reset(); }

    void serverRoles();
    void favourites();
    void sorting();
    void selectAll();
    void countryRoles();
    void countryOptimalWrite();
    void countryChangesForwarded();
    void filtersTakeCodesLiterally();
    void clearing();

private:
    QScopedPointer<zvtest::TestWorkDir> m_dir;
};

void TestCatalogueModels::serverRoles()
{
    ServerModel model;
    // The tester checks the model's consistency whenever it signals a change, so it is attached
    // before the first insert.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.appendServer(makeServer(3, "DE", "Germany, Berlin", {70}));
    VPNServer* s = model.serverAt(0);
    QCOMPARE(s->parent(), &model);
    const QModelIndex i = model.index(0);
    // "Germany, Berlin" is split at the comma: the part before it is the country, the part after
    // it, without the space, the server's name.
    QCOMPARE(i.data(ServerModel::NameRole).toString(), QString("Berlin"));
    QCOMPARE(i.data(ServerModel::CountryRole).toString(), QString("Germany"));
    QCOMPARE(i.data(ServerModel::IsocodeRole).toString(), QString("DE"));
    QCOMPARE(i.data(ServerModel::IdRole).toInt(), 3);
    QCOMPARE(i.data(ServerModel::SignalStrengthRole).toInt(), 1);
    QCOMPARE(i.data(ServerModel::AveragePingRole).toUInt(), 70u);
    QCOMPARE(i.data(ServerModel::IsDownRole).toBool(), false);
    QCOMPARE(i.data(ServerModel::IsOptimalRole).toBool(), true);
    QCOMPARE(i.data(ServerModel::PingRole).value<QObject*>(), s->pingData());
    QVERIFY(!i.data(ServerModel::FavIndexRole).isValid());
    // Row 1 lies past the only row and must give an invalid value.
    QVERIFY(!model.index(1).data(ServerModel::IdRole).isValid());
    QVERIFY(model.flags(i) & Qt::ItemIsEditable);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.roleNames().value(ServerModel::DemoRole), QByteArray("demo"));
    // MeasuredRole has no name, so delegates that look roles up by name can't reach it.
    QVERIFY(!model.roleNames().contains(ServerModel::MeasuredRole));

    // Only the optimal mark is writable.
    QVERIFY(!model.setData(i, 9, ServerModel::IdRole));
    QVERIFY(!model.setData(model.index(5), false, ServerModel::IsOptimalRole));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(i, false, ServerModel::IsOptimalRole));
    QVERIFY(!s->isOptimal());
    // One write gives one signal: the change must not be reported both by setData() and through
    // the server.
    QCOMPARE(changed.count(), 1);

    // A new sample reports the latency roles of that row.
    changed.clear();
    s->pingData()->addSample(10);
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().at(2).value<QVector<int>>().contains(ServerModel::IsDownRole));
}

void TestCatalogueModels::favourites()
{
    ServerModel model;
    model.appendServers({makeServer(1, "DE", "Germany, A"), makeServer(2, "NL", "Netherlands, B"),
                         makeServer(3, "US", "United States, C")});
    // Fetched while there are no favourites, so the checks below show that the proxy follows
    // setFavourite() by itself. Servers 3 and 1 are marked in that order but listed as 1, 3.
    QSortFilterProxyModel* fav = model.favouriteModel();
    QCOMPARE(fav->rowCount(), 0);
    model.serverAt(2)->setFavourite(true);
    model.serverAt(0)->setFavourite(true);
    QCOMPARE(ids(fav), (QList<int>{1, 3})); // server-model order
    model.serverAt(2)->setFavourite(false);
    QCOMPARE(ids(fav), (QList<int>{1}));
}

void TestCatalogueModels::sorting()
{
    ServerModel model;
    model.appendServers({makeServer(1, "NL", "Netherlands, b-server", {40}),
                         makeServer(2, "DE", "Germany, A-server", {5}),
                         makeServer(3, "US", "United States, never answered"),
                         makeServer(4, "FI", "Finland, c-server", {0})});
    QSortFilterProxyModel* sorted = model.sortModel();
    // The key is the part after the comma: A-server, b-server, c-server, never answered. With the
    // country included, the order would be 4, 2, 1, 3.
    QCOMPARE(ids(sorted), (QList<int>{2, 1, 4, 3})); // by name, ignoring case

    // By ping: 0 ms first, and the server that never answered last, not first.
    model.setSortMode(ServerModel::ByPing);
    QCOMPARE(ids(sorted), (QList<int>{4, 2, 1, 3}));
    // Server 3 now averages 1 and moves from the last place to between 0 and 5, so the proxy sorts
    // again when a sample arrives.
    model.serverAt(2)->pingData()->addSample(1);
    QCOMPARE(ids(sorted), (QList<int>{4, 3, 2, 1}));

    model.setSortMode(ServerModel::ByIsocode);
    // By code the order is DE, FI, NL, US.
    QCOMPARE(ids(sorted), (QList<int>{2, 4, 1, 3}));
}

void TestCatalogueModels::selectAll()
{
    ServerModel model;
    // With no rows there is none left unselected, so the answer is true.
    QVERIFY(model.selected()); // empty
    model.appendServers({makeServer(1, "DE", "Germany, A"), makeServer(2, "DE", "Germany, B")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy selectedChanged(&model, &SelectableModel::selectedChanged);
    model.selectAll(false);
    QVERIFY(!model.selected());
    // Both servers are covered by a single signal that spans rows 0 to 1, so a view refreshes once
    // and not once per server.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
    QCOMPARE(selectedChanged.count(), 1);
    model.selectAll(true);
    QVERIFY(model.selected());
}

void TestCatalogueModels::countryRoles()
{
    ServerModel servers;
    servers.appendServers({makeServer(1, "DE", "Germany, A", {0}), makeServer(2, "DE", "Germany, B", {30}),
                           makeServer(3, "NL", "Netherlands, C")});
    auto* demo = makeServer(-1, "RU", "Russia, Moscow R1");
    demo->setDemo(true);
    servers.appendServer(demo);
    CountryModel countries;
    QAbstractItemModelTester tester(&countries, QAbstractItemModelTester::FailureReportingMode::QtTest);
    countries.setCountries({"DE", "NL", "RU"}, &servers);
    QCOMPARE(countries.rowCount(), 3);

    // This index is used again after setOptimal() below. It stays valid because no country rows
    // are added or removed in between.
    const QModelIndex de = countries.index(countryRow(countries, "DE"));
    QCOMPARE(de.data(CountryModel::NameRole).toString(), QString("Germany"));
    QCOMPARE(de.data(CountryModel::CountRole).toInt(), 2);
    QCOMPARE(de.data(CountryModel::IsDownRole).toBool(), false);
    QCOMPARE(de.data(CountryModel::DemoRole).toBool(), false);
    auto* deServers = de.data(CountryModel::ServersRole).value<QSortFilterProxyModel*>();
    QVERIFY(deServers);
    // Each country offers its own filtered view of the server model; the NL and RU servers are
    // left out of this one.
    QCOMPARE(ids(deServers), (QList<int>{1, 2}));

    // A server that was never pinged is not down.
    QCOMPARE(countries.index(countryRow(countries, "NL")).data(CountryModel::IsDownRole).toBool(), false);
    QCOMPARE(countries.index(countryRow(countries, "RU")).data(CountryModel::DemoRole).toBool(), true);

    servers.serverAt(1)->setOptimal(false);
    // One server is enough to clear the country's mark: server 1 is still optimal, server 2 no
    // longer is.
    QCOMPARE(de.data(CountryModel::IsOptimalRole).toBool(), false);
    // Rows past the end give an invalid value and an empty code.
    QVERIFY(!countries.index(7).data(CountryModel::IsocodeRole).isValid());
    QCOMPARE(countries.countryCodeAt(7), QString());

    // filterByName lists the countries sorted by name and filtered by what the user types.
    QSortFilterProxyModel* byName = countries.filterByName();
    QCOMPARE(byName->index(0, 0).data(CountryModel::IsocodeRole).toString(), QString("DE"));
    // "nether" finds Netherlands despite the capital letter; Germany and Russia drop out.
    byName->setFilterRegularExpression(QRegularExpression("nether", QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(byName->rowCount(), 1);
}

void TestCatalogueModels::countryOptimalWrite()
{
    ServerModel servers;
    servers.appendServers({makeServer(1, "DE", "Germany, A"), makeServer(2, "DE", "Germany, B"),
                           makeServer(3, "NL", "Netherlands, C")});
    CountryModel countries;
    countries.setCountries({"DE", "NL"}, &servers);
    const QModelIndex de = countries.index(countryRow(countries, "DE"));
    QSignalSpy changed(&countries, &QAbstractItemModel::dataChanged);
    // Writing the mark on a country passes it on to the servers with that code, here 1 and 2, and
    // leaves the NL server alone.
    QVERIFY(countries.setData(de, false, CountryModel::IsOptimalRole));
    QVERIFY(!servers.serverAt(0)->isOptimal());
    QVERIFY(!servers.serverAt(1)->isOptimal());
    QVERIFY(servers.serverAt(2)->isOptimal());
    QCOMPARE(de.data(CountryModel::IsOptimalRole).toBool(), false);
    // The number of signals is left open, since several servers change in one write. It is enough
    // that one of them names the DE row.
    bool sawDe = false;
    for (const QList<QVariant>& args : qAsConst(changed))
        sawDe |= args.at(0).toModelIndex() == de;
    QVERIFY(sawDe);
    // The count follows from the servers, so it can't be written.
    QVERIFY(!countries.setData(de, 1, CountryModel::CountRole));
}

void TestCatalogueModels::countryChangesForwarded()
{
    ServerModel servers;
    servers.appendServers({makeServer(1, "DE", "Germany, A"), makeServer(2, "NL", "Netherlands, B")});
    CountryModel countries;
    countries.setCountries({"DE", "NL"}, &servers);
    QSignalSpy changed(&countries, &QAbstractItemModel::dataChanged);
    // A sample on the NL server must come back as exactly one change on the NL row, carrying
    // IsDownRole alone, so that views don't fetch the country's other roles again.
    servers.serverAt(1)->pingData()->addSample(12);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), countryRow(countries, "NL"));
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{CountryModel::IsDownRole});
}

void TestCatalogueModels::filtersTakeCodesLiterally()
{
    ServerModel servers;
    // As a pattern, "U." would also match "UA", and "(" is no valid expression at all, so these
    // two codes show whether the filter escapes what it is given.
    servers.appendServers({makeServer(1, "U.", "Pattern, A"), makeServer(2, "UA", "Ukraine, B"),
                           makeServer(3, "RU", "Russia, C"), makeServer(4, "ru", "Russia, D"),
                           makeServer(5, "(", "Broken, E")});
    CountryModel countries;
    countries.setCountries({"U.", "UA", "RU", "("}, &servers);
    auto servOf = [&](const QString& code) {
        return ids(countries.index(countryRow(countries, code)).data(CountryModel::ServersRole).value<QSortFilterProxyModel*>());
    };
    QCOMPARE(servOf("U."), QList<int>{1});
    QCOMPARE(servOf("UA"), QList<int>{2});
    QCOMPARE(servOf("("), QList<int>{5});
    QCOMPARE(servOf("RU"), (QList<int>{3, 4})); // letter case is ignored

    ServersController c;
    c.refreshServers("U.");
    // This pointer is used again after the second refreshServers(), so it relies on the controller
    // keeping the same proxy and only changing its filter.
    QSortFilterProxyModel* sorted = c.selectedServers()->sortModel();
    QVERIFY(sorted->filterRegularExpression().isValid());
    QCOMPARE(sorted->filterRegularExpression().pattern(), QRegularExpression::escape("U."));
    c.refreshServers("(");
    QVERIFY(sorted->filterRegularExpression().isValid());
}

void TestCatalogueModels::clearing()
{
    ServerModel servers;
    CountryModel countries;
    QSignalSpy removed(&countries, &QAbstractItemModel::rowsRemoved);
    // Clearing an empty model must not announce a removal, since the range would run from row 0 to
    // row -1.
    countries.clearCountries();
    QCOMPARE(removed.count(), 0);

    servers.appendServers({makeServer(1, "DE", "Germany, A"), makeServer(2, "NL", "Netherlands, B")});
    // Watches the server beyond clearServers(), which removes the row at once but only schedules
    // the deletion.
    QPointer<VPNServer> first = servers.serverAt(0);
    countries.setCountries({"DE", "NL"}, &servers);
    countries.clearCountries();
    // Both countries go in one removal, not one per row.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(countries.rowCount(), 0);
    servers.clearServers();
    QCOMPARE(servers.rowCount(), 0);
    QVERIFY(first); // deleted when control returns to the event loop
    first->pingData()->addSample(1); // no longer reported by the model
    // The test body doesn't return to the event loop, so the scheduled deletion is delivered by
    // hand; without this call the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

QTEST_GUILESS_MAIN(TestCatalogueModels)
#include "tst_catalogue_models.moc"

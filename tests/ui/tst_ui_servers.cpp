// The country and server pages on the program's catalogue: search, automatic and manual choice,
// placeholder servers, the sort, and the autostart server choice.
#include "catalogue/serverscontroller.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/vpnserver.h"
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"

#include "winapi/sim/control.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

using namespace zvtest;

// Set before main() because Qt reads the attribute when QTEST_MAIN creates the application object.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;

// The name holds country and city separated by a comma, which the pages show apart. rtt is the
// scripted echo time in milliseconds, and ip links a server in the list to its echo script, so
// addresses must be unique.
struct Server { int id; const char* code; const char* name; const char* ip; int rtt; };
// Germany has two servers; St. Kitts carries a "." in its name.
const Server kServers[] = {
    {101, "DE", "Germany, Frankfurt", "127.0.0.1", 40},
    {102, "DE", "Germany, Berlin", "127.0.0.2", 5},
    {201, "KN", "St. Kitts, Basseterre", "127.0.0.4", 9},
    {301, "NL", "Netherlands, Amsterdam", "127.0.0.3", 0},
};

// Each arg() call fills every occurrence of the lowest marker left, so %3 serves both names and %4
// all the addresses. Values go in without XML escaping: a new table row must not contain "&", "<"
// or a percent sign followed by a digit.
QByteArray serverList()
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers>";
    for (const Server& s : kServers)
        xml += QStringLiteral("<server><id>%1</id><country_code>%2</country_code><name_en>%3</name_en>"
                              "<name_ru>%3</name_ru><lan_ip>%4</lan_ip><random_priority>10</random_priority>"
                              "<public_ips><ip>%4</ip></public_ips><services>"
                              "<ovpn_tcp><ip>%4</ip><vpn_subnet>10.8.0.0</vpn_subnet><service_id>1</service_id><port>9</port></ovpn_tcp>"
                              "<ovpn_udp><ip>%4</ip><vpn_subnet>10.9.0.0</vpn_subnet><service_id>2</service_id><port>9</port></ovpn_udp>"
                              "</services></server>")
                   .arg(s.id).arg(s.code).arg(s.name).arg(s.ip);
    return (xml + "</servers>\n").toUtf8();
}
} // namespace

// A test creates its own engine and passes it to openCountries(), which prepares the catalogue and
// sets m_w. The other helpers and the checks work on that window, so openCountries() must succeed
// first, and m_w is valid only while that test's engine lives.
class TstUiServers : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    QQuickWindow* m_w = nullptr;

    // Reads the names from the view's model in row order, so tests can check sorting as well as
    // content. A missing view or model gives an empty list, the same result as a search with no
    // hits.
    QStringList shownCountries()
    {
        QStringList names;
        QObject* view = findObject(m_w, "countriesView", true);
        QAbstractItemModel* model = view ? view->property("model").value<QAbstractItemModel*>() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row)
            names << model->index(row, 0).data(Qt::UserRole + 1).toString();
        return names;
    }
    bool openCountries(QQmlApplicationEngine& engine)
    {
        // Echo scripts and the server list must be ready before the window opens, because the
        // start loads the list and pings its servers.
        for (const Server& s : kServers) {
            winapi::sim::ScriptedEcho echo;
            echo.roundTripTime = quint32(s.rtt);
            winapi::sim::scriptEcho(s.ip, echo);
        }
        m_fx.env().backend.setAnswer("/api/serverlist.php", FakeAnswer::text(serverList()));
        UiTestEnv::storeSignedIn("202600001234");
        m_w = openConnectPage(engine, m_fx);
        ServersController* servers = m_fx.core()->servContr();
        // The checks stop at the first failure, so nothing is clicked without a window. Waiting
        // for the pings to end keeps results from changing the lists during a test; the limit is
        // 10 seconds.
        return m_w && QTest::qWaitFor([servers] { return !servers->pingService()->running(); }, 10000)
            && clickNamed(m_w, "serverRow") && findItem(m_w, "SelectCountry");
    }
    // Sets the text in one step instead of sending keys. The page with the search field has to be
    // open.
    void search(const QString& text)
    {
        QQuickItem* field = findItem(m_w, "inputField");
        field->setProperty("text", text);
    }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        // The scripts are global to the simulation and would otherwise carry over into the next
        // test. They are cleared first because a failing QVERIFY2 returns at once.
        winapi::sim::clearEchoScripts();
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // Manual shows the list without changing the choice; the search takes its text as typed, and
    // leaving the page shows every country again.
    void searchAsTyped()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCountries(engine));
        ServersController* servers = m_fx.core()->servContr();
        AppSettings::instance()->setLastUsedServerId(101);
        QVERIFY(clickNamed(m_w, "automatically"));
        // The country list exists only in manual mode; with the automatic choice it is gone from
        // the page.
        QVERIFY(!findItem(m_w, "countriesView"));
        QCOMPARE(int(servers->state()), int(ServersController::Optimal));
        QVERIFY(clickNamed(m_w, "manually"));
        QVERIFY(findItem(m_w, "countriesView"));
        QCOMPARE(int(servers->state()), int(ServersController::Optimal));
        // Three countries come from kServers, where Germany's two servers share one row; Russia is
        // the fourth.
        QCOMPARE(shownCountries().size(), 4);  // with the Russian placeholders

        // The cases show that the text is matched literally and without regard to case: as a
        // pattern, "." would match every country and "(" would be invalid. "t. k" matches across
        // the space inside a name. The empty text comes last and brings back all four, sorted by
        // name.
        const QList<QPair<QString, QStringList>> cases = {
            {"ger", {"Germany"}},
            {"GER", {"Germany"}},
            {".", {"St. Kitts"}},
            {"t. k", {"St. Kitts"}},
            {"(", {}},
            {"", {"Germany", "Netherlands", "Russia", "St. Kitts"}},
        };
        for (const auto& c : cases) {
            search(c.first);
            QTRY_COMPARE(shownCountries(), c.second);
        }
        // The filter is left in place when the page is closed: 4 rows on return instead of 1 prove
        // that it was reset.
        search("ger");
        QVERIFY(clickNamed(m_w, "backArrow"));
        QVERIFY(clickNamed(m_w, "serverRow"));
        QVERIFY(clickNamed(m_w, "manually"));
        QCOMPARE(shownCountries().size(), 4);
    }

    // A placeholder country or server asks to contact support and selects nothing.
    void placeholdersSelectNothing()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCountries(engine));
        ServersController* servers = m_fx.core()->servContr();
        QVERIFY(clickNamed(m_w, "manually"));
        // Kept as a pointer, so the later comparisons show that the very same server is still
        // current.
        VPNServer* before = servers->currentServer();

        QVERIFY(clickNamed(m_w, "countryRow_RU"));
        QObject* blocked = openedPopup(m_w, "blockedServerDialog");
        QVERIFY(blocked);
        QVERIFY(clickNamed(m_w, "dialogYes"));  // CLOSE
        QTRY_VERIFY(!blocked->property("opened").toBool());
        QCOMPARE(servers->currentServer(), before);
        QVERIFY(findItem(m_w, "SelectCountry"));

        // The arrow opens the country's server page, while a click on the row itself chooses the
        // country.
        QVERIFY(clickNamed(m_w, "countryArrow_RU"));
        QVERIFY(findItem(m_w, "SelectServer"));
        QVERIFY(clickNamed(m_w, "serverRow_2"));
        QVERIFY(openedPopup(m_w, "blockedServerDialog"));
        QCOMPARE(servers->currentServer(), before);
        QVERIFY(clickNamed(m_w, "dialogYes"));

        // A real server is chosen and the page goes back to the status page.
        QVERIFY(clickNamed(m_w, "backArrow"));
        QVERIFY(clickNamed(m_w, "countryRow_NL"));
        QTRY_VERIFY(findItem(m_w, "connect_Main"));
        // The Netherlands have one server, so choosing the country can only give 301.
        QCOMPARE(servers->currentServer()->id(), 301);
        QCOMPARE(AppSettings::instance()->getLastUsedServerCode(), QString("NL"));
        // Leaves the controller disconnected before cleanup() ends the fixture.
        m_fx.core()->connectContr()->disconnect();
    }

    // The server page always opens by name; one click on the sort orders by ping.
    void sortByNameThenPing()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCountries(engine));
        ServerModel* model = m_fx.core()->servContr()->selectedServers();
        // Set to ByPing beforehand, so that ByNames after opening the page can only come from the
        // opening itself.
        model->setSortMode(ServerModel::ByPing);
        QVERIFY(clickNamed(m_w, "manually"));
        QVERIFY(clickNamed(m_w, "countryArrow_DE"));
        QCOMPARE(model->sortMode(), ServerModel::ByNames);
        QTRY_COMPARE(textOf(m_w, "serverName"), QString("Berlin"));
        QVERIFY(clickNamed(m_w, "sortOrder"));
        QCOMPARE(model->sortMode(), ServerModel::ByPing);
        QCOMPARE(textOf(m_w, "sortOrder"), QString("ping"));
        // Berlin leads in both orders, by name and by ping, so it is the mode and the caption
        // checked above that show the switch.
        QTRY_COMPARE(textOf(m_w, "serverName"), QString("Berlin"));  // 5 ms before 40 ms
        QVERIFY(textOf(m_w, "serverPing").startsWith("average - 5ms"));
    }

    // The autostart pages store the start server, by country or by server, and go back to Autostart.
    void autostartServerChoice()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCountries(engine));
        // openCountries() ends on the ordinary country page; the autostart choice has its own
        // page, reached through the settings.
        QVERIFY(clickNamed(m_w, "backArrow"));
        QVERIFY(clickNamed(m_w, "gearButton"));
        QVERIFY(clickNamed(m_w, "rowAutostart"));
        QVERIFY(clickNamed(m_w, "rowStartServer"));
        QVERIFY(findItem(m_w, "SelectCountryAutostart"));
        QVERIFY(clickNamed(m_w, "manually"));
        QVERIFY(clickNamed(m_w, "countryRow_KN"));
        QTRY_VERIFY(findItem(m_w, "Autostart"));
        AppSettings* settings = AppSettings::instance();
        QCOMPARE(settings->getStartServerCode(), QString("KN"));
        // A choice by country stores the country code and leaves the ID at -1, meaning no
        // particular server.
        QCOMPARE(settings->startServerID(), -1);
        QCOMPARE(settings->startServerByName(), QString("St. Kitts"));

        QVERIFY(clickNamed(m_w, "rowStartServer"));
        QVERIFY(clickNamed(m_w, "countryArrow_DE"));
        QVERIFY(findItem(m_w, "SelectServerAutostart"));
        // The page opens sorted by name, Berlin (102) and then Frankfurt (101), so the second row
        // gives 101.
        QVERIFY(clickNamed(m_w, "serverRow_2"));
        QTRY_VERIFY(findItem(m_w, "Autostart"));
        QCOMPARE(settings->startServerID(), 101);
        // Country and server exclude each other as the start choice: storing the ID has cleared
        // the "KN" set before. The server chosen also becomes the current one, as checked next.
        QCOMPARE(settings->getStartServerCode(), QString());
        QCOMPARE(m_fx.core()->servContr()->currentServer()->id(), 101);

        // "Automatically" on the autostart list resets the start server to the optimal one.
        QVERIFY(clickNamed(m_w, "rowStartServer"));
        QVERIFY(clickNamed(m_w, "automatically"));
        QCOMPARE(settings->startServerID(), -1);
        QCOMPARE(settings->startServerByName(), QString());
        QCOMPARE(int(m_fx.core()->servContr()->state()), int(ServersController::Optimal));
    }
};

QTEST_MAIN(TstUiServers)
#include "tst_ui_servers.moc"

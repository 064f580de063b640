// The real main window with the real account, catalogue and connection controllers, against
// the fake backend and a real openvpn server on 127.0.0.1.
#include "accountlinks.h"
#include "appsettings.h"
#include "codeinfo.h"
#include "connection.h"
#include "connectioncontroller.h"
#include "fakebackend.h"
#include "ipinfo.h"
#include "openvpn/configsmanager.h"
#include "ovpnconfigarchive.h"
#include "ovpntestserver.h"
#include "ovpntestsetup.h"
#include "serverscontroller.h"
#include "settingscontroller.h"
#include "testenv.h"
#include "uitest.h"

#include "vpnserver.h"

#include <QQmlApplicationEngine>
#include <QSettings>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {

const char* const kDemoCode = "ZV-DEMO-2026";
const char* const kServerName = "Germany, Frankfurt";

// One server, its OpenVPN services on the local test server's ports.
QByteArray serverList(quint16 tcpPort, quint16 udpPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers><server><id>101</id>"
               "<country_code>DE</country_code><name_en>%1</name_en><name_ru>%1</name_ru>"
               "<lan_ip>127.0.0.1</lan_ip><random_priority>10</random_priority>"
               "<public_ips><ip>127.0.0.1</ip></public_ips><services>"
               "<ovpn_tcp><ip>127.0.0.1</ip><vpn_subnet>10.8.0.0</vpn_subnet><service_id>1</service_id><port>%2</port></ovpn_tcp>"
               "<ovpn_udp><ip>127.0.0.1</ip><vpn_subnet>10.9.0.0</vpn_subnet><service_id>2</service_id><port>%3</port></ovpn_udp>"
               "</services></server></servers>\n")
        .arg(QLatin1String(kServerName))
        .arg(tcpPort)
        .arg(udpPort)
        .toUtf8();
}

} // namespace

class TstUiConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverDir;
    std::unique_ptr<OvpnTestServer> m_server;
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<OvpnTestSetup> m_setup;
    std::unique_ptr<FakeBackend> m_backend;
    QmlWarningGuard* m_guard = nullptr;
    int m_appCoreType = -1;
    QTranslator m_translator;

    // The controllers as AppCore builds and links them.
    struct Graph
    {
        ServersController servers;
        ConnectionController connection;
        ConfigsManager configs;
        std::unique_ptr<SettingsController> settings;

        Graph()
        {
            SettingsController::Links links;
            links.resetServers = [this] { servers.resetServers(); };
            links.processServersData = [this](const QByteArray& xml) { servers.processServersData(xml); };
            links.disconnect = [this] { connection.disconnect(ConnectionController::Disconnected); };
            links.currentConType = [this] { return int(connection.currentConType()); };
            links.setCurrentConType = [this](int t) { connection.setCurrentConType(ConnectionController::ConnectType(t)); };
            links.prepareConfigs = [this](const QByteArray& zip) { configs.prepareConfigs(zip); };
            QObject::connect(&servers, &ServersController::currentServerChanged, &connection,
                             &ConnectionController::setCurrentServer);
            settings.reset(new SettingsController(nullptr, links));
            QObject::connect(&configs, &ConfigsManager::prepareConfigsFinished, settings.get(),
                             &SettingsController::onPrepareConfigsFinished);
        }
    };

    QQuickWindow* load(QQmlApplicationEngine& engine, Graph& graph)
    {
        QObject* core = engine.singletonInstance<QObject*>(m_appCoreType);
        core->setProperty("settingsContr", QVariant::fromValue<QObject*>(graph.settings.get()));
        core->setProperty("servContr", QVariant::fromValue<QObject*>(&graph.servers));
        core->setProperty("connectContr", QVariant::fromValue<QObject*>(&graph.connection));
        engine.load(QUrl("qrc:/qml/main.qml"));
        QQuickWindow* w = mainWindow(engine);
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }

    bool settle(QQuickWindow* w)
    {
        QObject* stack = findObject(w, "pageStack");
        return stack && QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000);
    }

private slots:
    void initTestCase()
    {
        m_server.reset(new OvpnTestServer(m_serverDir.path()));
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Both, &error), qPrintable(error));

        // main loads the English plural forms on an English system.
        QVERIFY(m_translator.load(":/translations/zentrava_en.qm"));
        QCoreApplication::installTranslator(&m_translator);
        registerQmlSingletons();
        qRegisterMetaType<Connection*>("Connection*");
        qmlRegisterSingletonType<AppSettings>("RORAzo", 1, 0, "AppSettings", [](QQmlEngine*, QJSEngine*) -> QObject* {
            QQmlEngine::setObjectOwnership(AppSettings::instance(), QQmlEngine::CppOwnership);
            return AppSettings::instance();
        });
        qmlRegisterType<ConnectionController>("RORAzo", 1, 0, "ConnectionController");
        qmlRegisterType<ServersController>("RORAzo", 1, 0, "ServersController");
        qmlRegisterType<CodeInfo>("RORAzo", 1, 0, "CodeInfo");
        qmlRegisterType<IpInfo>("RORAzo", 1, 0, "IpInfo");
        m_appCoreType = qmlRegisterSingletonType(
            QUrl::fromLocalFile(sourceDir() + "/tests/ui/standins/AppCoreLinks.qml"), "RORAzo", 1, 0, "AppCore");
    }
    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        m_dir.reset(new TestWorkDir);
        m_setup.reset(new OvpnTestSetup);
        m_backend.reset(new FakeBackend);
        m_backend->setConfigArchive(makeConfigArchive(m_dir->filePath("staging"),
                                                      {{kServerName, m_server->clientConfig()}}));
        m_backend->setAnswer("/api/serverlist.php",
                             FakeAnswer::text(serverList(m_server->tcpPort(), m_server->udpPort())));
        QVERIFY(m_backend->start());
        pointServiceAt(m_backend->baseAddress());
        AppSettings::instance()->setCode(QString());
        m_guard = new QmlWarningGuard;
    }
    void cleanup()
    {
        const QStringList w = m_guard->warnings();
        delete m_guard;
        m_guard = nullptr;
        m_backend.reset();
        m_setup.reset();
        m_dir.reset();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // No stored code: the onboarding after the loading page, then the sign-in (Activate) page.
    void onboardingToSignIn()
    {
        Graph graph;
        QQmlApplicationEngine engine;
        QQuickWindow* w = load(engine, graph);
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(291, 476));
        QVERIFY(findItem(w, "main_LoadingPage"));
        savePage(w, "real-loading");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Onboarding"), 6000);
        QVERIFY(settle(w));
        QCOMPARE(textOf(w, "contentText"), QString("Secure connection"));
        savePage(w, "real-onboarding");
        QVERIFY(clickItem(findItem(w, "leftButton")));  // Skip
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QVERIFY(settle(w));
        QCOMPARE(findItem(w, "bigButton")->property("text").toString(), QString("Activate"));
        QTRY_COMPARE(textOf(w, "remainLine"), QString("activation code is not entered"));
        QTRY_COMPARE(textOf(w, "ipLine"), QString("Germany: 203.0.113.7"));
        savePage(w, "real-activate");
    }

    // A stored, valid code: the Connect page with the selected server; the big button connects
    // through the real openvpn and disconnects on the second click.
    void connectAndDisconnect()
    {
        AppSettings::instance()->setCode(kDemoCode);
        QSettings(AppSettings::instance()->defaultFileName(), QSettings::IniFormat).setValue("isLogin", true);
        Graph graph;
        // AppCore's start selection once the catalogue is in: the last-used server, by id.
        AppSettings::instance()->setLastUsedServerId(101);
        QObject::connect(&graph.servers, &ServersController::isServersChanged, &graph.servers, [&graph] {
            if (graph.servers.isServers() && !graph.servers.currentServer())
                graph.servers.serverSelected(AppSettings::instance()->getLastUsedServerId());
        });
        QQmlApplicationEngine engine;
        QQuickWindow* w = load(engine, graph);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Connect"), 30000);
        QVERIFY(settle(w));
        QTRY_COMPARE(textOf(w, "selectedServerValue"), QString("Frankfurt"));
        QQuickItem* button = findItem(w, "bigButton");
        QTRY_VERIFY(!button->property("blocked").toBool());
        QCOMPARE(button->property("text").toString(), QString("Connect"));
        QCOMPARE(textOf(w, "contentText"), QString("Just connect to uncensored and secure internet"));
        QTRY_VERIFY(textOf(w, "remainLine").startsWith("Remain 30 days"));
        savePage(w, "real-connect");

        QVERIFY(clickItem(button));
        QTRY_COMPARE(button->property("text").toString(), QString::fromUtf8("Canсel"));
        QCOMPARE(graph.connection.status(), ConnectionController::Connecting);
        QCOMPARE(textOf(w, "contentText"), QString("Create a secure connection to the VPN server"));
        savePage(w, "real-connecting");
        QTRY_VERIFY_WITH_TIMEOUT(graph.connection.status() == ConnectionController::Connected, 30000);
        QTRY_COMPARE(button->property("text").toString(), QString("Disconnect"));
        QCOMPARE(textOf(w, "contentText"), QString("Your connection is completely anonymous and secure"));
        QTRY_VERIFY(textOf(w, "connectedTime").startsWith("00:00:0"));
        savePage(w, "real-connected");

        QVERIFY(clickItem(button));
        QTRY_VERIFY_WITH_TIMEOUT(graph.connection.status() == ConnectionController::Disconnected, 15000);
        QTRY_COMPARE(button->property("text").toString(), QString("Connect"));
        QCOMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        savePage(w, "real-disconnected");
    }
};

QTEST_MAIN(TstUiConnect)
#include "tst_ui_connect.moc"

#include "uicontrollers.h"

#include "accountlinks.h"
#include "appsettings.h"
#include "ovpnconfigarchive.h"
#include "codeinfo.h"
#include "connection.h"
#include "countrymodel.h"
#include "pingservice.h"
#include "servermodel.h"
#include "ipinfo.h"
#include "testenv.h"
#include "uitest.h"
#include "vpnserver.h"

#include <QQmlEngine>
#include <QSettings>
#include <QTest>
#include <QTranslator>

namespace zvtest {

const char* const kUiServerName = "Germany, Frankfurt";

namespace {
int g_appCoreType = -1;
}

UiTestEnv::UiTestEnv(quint16 tcpPort, quint16 udpPort, const QString& clientConfig)
    : setup(new OvpnTestSetup)
{
    backend.setConfigArchive(makeConfigArchive(dir.filePath("staging"), {{kUiServerName, clientConfig}}));
    backend.setAnswer("/api/serverlist.php", FakeAnswer::text(oneServerList(tcpPort, udpPort)));
    started = backend.start();
    pointServiceAt(backend.baseAddress());
    AppSettings::instance()->setCode(QString());
}

UiTestEnv::~UiTestEnv()
{
    backend.stop();
    setup.reset();
}

void UiTestEnv::storeSignedIn(const QString& code)
{
    AppSettings::instance()->setCode(code);
    QSettings(AppSettings::defaultFileName(), QSettings::IniFormat).setValue("isLogin", true);
}

bool UiTestFixture::begin(quint16 tcpPort, quint16 udpPort, const QString& clientConfig)
{
    m_env.reset(new UiTestEnv(tcpPort, udpPort, clientConfig));
    m_guard.reset(new QmlWarningGuard);
    return m_env->started;
}

QStringList UiTestFixture::end()
{
    const QStringList warnings = m_guard ? m_guard->warnings() : QStringList();
    m_guard.reset();
    m_env.reset();
    return warnings;
}

UiControllers::UiControllers()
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

UiControllers::~UiControllers()
{
    settings.reset();
}

void UiControllers::selectLastUsedServerWhenLoaded()
{
    QObject::connect(&servers, &ServersController::isServersChanged, &servers, [this] {
        if (servers.isServers() && !servers.currentServer())
            servers.serverSelected(AppSettings::instance()->getLastUsedServerId());
    });
}

void registerUiTypes()
{
    static QTranslator translator;
    if (translator.load(":/translations/zentrava_en.qm"))
        QCoreApplication::installTranslator(&translator);
    registerQmlSingletons();
    qRegisterMetaType<Connection*>("Connection*");
    qmlRegisterSingletonType<AppSettings>("RORAzo", 1, 0, "AppSettings", [](QQmlEngine*, QJSEngine*) -> QObject* {
        QQmlEngine::setObjectOwnership(AppSettings::instance(), QQmlEngine::CppOwnership);
        return AppSettings::instance();
    });
    qmlRegisterType<ConnectionController>("RORAzo", 1, 0, "ConnectionController");
    qmlRegisterType<ServersController>("RORAzo", 1, 0, "ServersController");
    qmlRegisterType<ServerModel>("RORAzo", 1, 0, "ServerModel");
    qRegisterMetaType<CountryModel*>("CountryModel*");
    qRegisterMetaType<PingService*>("PingService*");
    qmlRegisterType<CodeInfo>("RORAzo", 1, 0, "CodeInfo");
    qmlRegisterType<IpInfo>("RORAzo", 1, 0, "IpInfo");
    g_appCoreType = qmlRegisterSingletonType(
        QUrl::fromLocalFile(sourceDir() + "/tests/ui/standins/AppCoreLinks.qml"), "RORAzo", 1, 0, "AppCore");
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, UiControllers& controllers)
{
    QObject* core = engine.singletonInstance<QObject*>(g_appCoreType);
    if (!core)
        return nullptr;
    core->setProperty("settingsContr", QVariant::fromValue<QObject*>(controllers.settings.get()));
    core->setProperty("servContr", QVariant::fromValue<QObject*>(&controllers.servers));
    core->setProperty("connectContr", QVariant::fromValue<QObject*>(&controllers.connection));
    engine.load(QUrl("qrc:/qml/main.qml"));
    QQuickWindow* w = mainWindow(engine);
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

QQuickWindow* openConnectPage(QQmlApplicationEngine& engine, UiControllers& controllers)
{
    AppSettings::instance()->setLastUsedServerId(101);
    controllers.selectLastUsedServerWhenLoaded();
    QQuickWindow* w = loadMainWindow(engine, controllers);
    if (!w || !QTest::qWaitFor([w] { return findItem(w, "main_Connect"); }, 30000) || !settle(w))
        return nullptr;
    return w;
}

bool settle(QQuickWindow* window)
{
    QObject* stack = findObject(window, "pageStack");
    return stack && QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000);
}

QByteArray oneServerList(quint16 tcpPort, quint16 udpPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers><server><id>101</id>"
               "<country_code>DE</country_code><name_en>%1</name_en><name_ru>%1</name_ru>"
               "<lan_ip>127.0.0.1</lan_ip><random_priority>10</random_priority>"
               "<public_ips><ip>127.0.0.1</ip></public_ips><services>"
               "<ovpn_tcp><ip>127.0.0.1</ip><vpn_subnet>10.8.0.0</vpn_subnet><service_id>1</service_id><port>%2</port></ovpn_tcp>"
               "<ovpn_udp><ip>127.0.0.1</ip><vpn_subnet>10.9.0.0</vpn_subnet><service_id>2</service_id><port>%3</port></ovpn_udp>"
               "</services></server></servers>\n")
        .arg(QLatin1String(kUiServerName))
        .arg(tcpPort)
        .arg(udpPort)
        .toUtf8();
}

} // namespace zvtest

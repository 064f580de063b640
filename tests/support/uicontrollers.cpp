#include "uicontrollers.h"

#include "accountlinks.h"
#include "core/appsettings.h"
#include "loopbackservice.h"
#include "ovpnconfigarchive.h"
#include "ovpntestsetup.h"
#include "application/qmltypes.h"

#include <QSettings>
#include <QTest>
#include <QTranslator>

namespace zvtest {

// Both the archive's .ovpn file and the server list's name_en take this name, so configuration and
// server match.
const char* const kUiServerName = "Germany, Frankfurt";

UiTestEnv::UiTestEnv(quint16 tcpPort, quint16 udpPort, const QString& clientConfig)
{
    OvpnTestSetup::prepareMachine();
    // Nothing answers inside the tunnel: the in-tunnel session stays closed.
    keepServiceOnLoopback();
    backend.setConfigArchive(makeConfigArchive(dir.filePath("staging"), {{kUiServerName, clientConfig}}));
    backend.setAnswer("/api/serverlist.php", FakeAnswer::text(oneServerList(tcpPort, udpPort)));
    started = backend.start();
    pointServiceAt(backend.baseAddress());
    AppSettings::instance()->setCode(QString());
}

UiTestEnv::~UiTestEnv()
{
    backend.stop();
}

// A code found at start without a signed-in session is reset, so the login flag is written along
// with it. Call this before core().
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
    // The application object goes first, so warnings raised during its destruction are still
    // collected; the backend in m_env goes last.
    m_core.reset();
    const QStringList warnings = m_guard ? m_guard->warnings() : QStringList();
    m_guard.reset();
    m_env.reset();
    return warnings;
}

WinAppCore* UiTestFixture::core()
{
    if (!m_core)
        m_core.reset(new WinAppCore);
    return m_core.get();
}

static QTranslator& uiTranslator()
{
    static QTranslator translator;
    return translator;
}

// The one shared translator is removed before it is loaded again, so a language change replaces
// the old texts. A locale without a translation falls back to English; if that fails too, no
// translator is installed.
void useTranslationFor(const QLocale& locale)
{
    QTranslator& translator = uiTranslator();
    QCoreApplication::removeTranslator(&translator);
    const QString dir = QStringLiteral(":/translations");
    if (translator.load(locale, QStringLiteral("zentrava"), QStringLiteral("_"), dir)
        || translator.load(QLocale(QLocale::English), QStringLiteral("zentrava"), QStringLiteral("_"), dir))
        QCoreApplication::installTranslator(&translator);
}

void registerUiTypes()
{
    useTranslationFor(QLocale(QLocale::English));
    registerQmlTypes();
    registerQmlPageTypes();
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, UiTestFixture& fixture)
{
    fixture.core();
    registerImageProviders(&engine);
    engine.load(QUrl("qrc:/qml/main.qml"));
    QQuickWindow* w = mainWindow(engine);
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

QQuickWindow* openConnectPage(QQmlApplicationEngine& engine, UiTestFixture& fixture)
{
    // 101 is the id of the only server in oneServerList().
    AppSettings::instance()->setLastUsedServerId(101);
    QQuickWindow* w = loadMainWindow(engine, fixture);
    // The button can be found while a page transition still runs, so settle() follows.
    if (!w || !QTest::qWaitFor([w] { return findItem(w, "main_Connect"); }, 30000) || !settle(w))
        return nullptr;
    return w;
}

// Polls the page stack's busy property for up to three seconds; a missing stack fails at once.
bool settle(QQuickWindow* window)
{
    QObject* stack = findObject(window, "pageStack");
    return stack && QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000);
}

// Each arg() call fills the lowest remaining marker wherever it occurs: the name goes to both %1
// places, then the ports to %2 and %3.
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

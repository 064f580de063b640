#pragma once
#include "fakebackend.h"
#include "ovpntestsetup.h"
#include "testenv.h"
#include "uitest.h"
#include "connectioncontroller.h"
#include "openvpn/configsmanager.h"
#include "serverscontroller.h"
#include "settingscontroller.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

namespace zvtest {

// The account, catalogue and connection controllers linked as AppCore links them, handed to the
// pages through the QML object "AppCore" of tests/ui/standins/AppCoreLinks.qml until AppCore
// publishes its controllers itself.
struct UiControllers
{
    ServersController servers;
    ConnectionController connection;
    ConfigsManager configs;
    std::unique_ptr<SettingsController> settings;

    UiControllers();
    ~UiControllers();

    // AppCore's start selection once the catalogue is in: the last-used server by id.
    void selectLastUsedServerWhenLoaded();
};

// What every UI test runs in: its own working directory and simulated machine (with a TAP
// adapter), and the fake backend serving one server on the given OpenVPN ports with this
// client configuration in its archive; the settings point at the fake and hold no code.
struct UiTestEnv
{
    TestWorkDir dir;
    std::unique_ptr<OvpnTestSetup> setup;
    FakeBackend backend;

    UiTestEnv(quint16 tcpPort, quint16 udpPort, const QString& clientConfig);
    ~UiTestEnv();
    bool started = false;
    // Stores a code as signed in, the way a previous run leaves the settings file.
    static void storeSignedIn(const QString& code);
};

// Per test: the environment above and the warning guard; end() hands back the warnings seen.
class UiTestFixture
{
public:
    bool begin(quint16 tcpPort, quint16 udpPort, const QString& clientConfig);
    QStringList end();
    UiTestEnv& env() { return *m_env; }

private:
    std::unique_ptr<UiTestEnv> m_env;
    std::unique_ptr<QmlWarningGuard> m_guard;
};

// Installs the English translation (as main does on an English system) and registers what the
// pages import: the QML singletons of main, AppSettings, the creatable
// controller types for their enums, and the AppCore stand-in. Call once per test program.
void registerUiTypes();

// Loads qrc:/qml/main.qml with the controllers and waits for the window.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, UiControllers& controllers);

// Signed in (UiTestEnv::storeSignedIn before the controllers were made): loads the main window
// with server 101 as the last-used one and waits for the Connect page.
QQuickWindow* openConnectPage(QQmlApplicationEngine& engine, UiControllers& controllers);

// Waits until the main page stack has finished its transition (clicks land where they aim).
bool settle(QQuickWindow* window);

// The serverlist.php answer with one server, "Germany, Frankfurt" (id 101, DE), whose OpenVPN
// services are on 127.0.0.1 at these ports.
QByteArray oneServerList(quint16 tcpPort, quint16 udpPort);
extern const char* const kUiServerName;

} // namespace zvtest

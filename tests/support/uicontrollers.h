#pragma once
#include "fakebackend.h"
#include "testenv.h"
#include "uitest.h"
#include "application/winappcore.h"

#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

namespace zvtest {

// What every UI test runs in: its own working directory and simulated machine (with a TAP
// adapter), and the fake backend serving one server on the given OpenVPN ports with this
// client configuration in its archive; the settings point at the fake (the in-tunnel address at
// a closed loopback port) and hold no code.
struct UiTestEnv
{
    TestWorkDir dir;
    FakeBackend backend;

    UiTestEnv(quint16 tcpPort, quint16 udpPort, const QString& clientConfig);
    ~UiTestEnv();
    bool started = false;
    // Stores a code as signed in, the way a previous run leaves the settings file.
    static void storeSignedIn(const QString& code);
};

// Per test: the environment above, the warning guard and the program's application object;
// end() hands back the warnings seen.
class UiTestFixture
{
public:
    bool begin(quint16 tcpPort, quint16 udpPort, const QString& clientConfig);
    QStringList end();
    UiTestEnv& env() { return *m_env; }
    // The application object, made as main makes it, on the first call: after the settings the
    // test stores (a previous run's session, start options) and before the main window.
    WinAppCore* core();

private:
    std::unique_ptr<UiTestEnv> m_env;
    std::unique_ptr<QmlWarningGuard> m_guard;
    std::unique_ptr<WinAppCore> m_core;
};

// Installs the English translation (as main does on an English system) and registers the QML
// types as the program does (registerQmlTypes and registerQmlPageTypes). Call once per test program.
void registerUiTypes();
// Replaces the installed translation by the one main picks for this locale (English when none fits).
void useTranslationFor(const QLocale& locale);

// Loads qrc:/qml/main.qml against the fixture's application object and waits for the window.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, UiTestFixture& fixture);

// Signed in (UiTestEnv::storeSignedIn before the application object was made): server 101 as
// the last-used one, which the application object selects once the downloads are in; loads the
// main window and waits for the Connect page.
QQuickWindow* openConnectPage(QQmlApplicationEngine& engine, UiTestFixture& fixture);

// Waits until the main page stack has finished its transition (clicks land where they aim).
bool settle(QQuickWindow* window);

// The serverlist.php answer with one server, "Germany, Frankfurt" (id 101, DE), whose OpenVPN
// services are on 127.0.0.1 at these ports.
QByteArray oneServerList(quint16 tcpPort, quint16 udpPort);
extern const char* const kUiServerName;

} // namespace zvtest

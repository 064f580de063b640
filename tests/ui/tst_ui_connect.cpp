// The real main window with the program's application object and its controllers, against the
// fake backend and a real openvpn server on 127.0.0.1.
#include "core/appsettings.h"
#include "ovpntestserver.h"
#include "uicontrollers.h"
#include "uitest.h"
#include "catalogue/vpnserver.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zvtest;

// Runs during static initialisation because Qt wants this attribute set before the application
// object exists, and QTEST_MAIN creates that object. Without it, a scaled display could change the
// window's size in pixels and the saved pages. The comma expression only gives the variable a
// value.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

class TstUiConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverDir;
    // Declared after the directory it works in, so that it is destroyed first.
    std::unique_ptr<OvpnTestServer> m_server;
    UiTestFixture m_fx;

    // The Connect page once its button is no longer blocked.
    QQuickWindow* openReadyConnectPage(QQmlApplicationEngine& engine)
    {
        // Returns null when the window or the button is missing, or when the button is still
        // blocked after 10 seconds. Callers must check the result before they click.
        QQuickWindow* w = zvtest::openConnectPage(engine, m_fx);
        QQuickItem* button = w ? findItem(w, "bigButton") : nullptr;
        if (!button || !QTest::qWaitFor([button] { return !button->property("blocked").toBool(); }, 10000))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        // The server has to run before the first init(), which takes the ports and the client
        // configuration from it. Both protocols are started because the fixture is given a TCP and
        // a UDP port.
        m_server.reset(new OvpnTestServer(m_serverDir.path()));
        QString error;
        QVERIFY2(m_server->start(OvpnTestServer::Both, &error), qPrintable(error));
        registerUiTypes();
    }
    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        // The server restarts after each client; a client that comes meanwhile is refused.
        QVERIFY(m_server->waitReady(OvpnTestServer::Tcp));
        QVERIFY(m_fx.begin(m_server->tcpPort(), m_server->udpPort(), m_server->clientConfig()));
    }
    void cleanup()
    {
        // Anything the fixture reports at its end fails the test that has just run, with the
        // reported lines as the message.
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // No stored code: the onboarding after the loading page, then the sign-in (Activate) page.
    void onboardingToSignIn()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(291, 476));
        QVERIFY(findItem(w, "main_LoadingPage"));
        savePage(w, "real-loading");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Onboarding"), 20000);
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
    // through the real openvpn and disconnects on the second click. The parameters drawer shows
    // the traffic in megabytes.
    void connectAndDisconnect()
    {
        UiTestEnv::storeSignedIn("202600001234");
        WinAppCore* core = m_fx.core();
        ConnectionController* connection = core->connectContr();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        // The server name must already be there when the button is released, hence no waiting. The
        // remaining days below may arrive later and are waited for.
        QCOMPARE(textOf(w, "selectedServerValue"), QString("Frankfurt"));
        QQuickItem* button = findItem(w, "bigButton");
        QCOMPARE(button->property("text").toString(), QString("Connect"));
        QCOMPARE(textOf(w, "contentText"), QString("Just connect to uncensored and secure internet"));
        QTRY_VERIFY(textOf(w, "remainLine").startsWith("Remain 30 days"));
        savePage(w, "real-connect");
        QVERIFY(settle(w));
        QVERIFY(clickItem(button));
        // The fourth letter of this label is a Cyrillic "с", as in the text on the button. Retyped
        // in Latin letters, the comparison would fail.
        QTRY_COMPARE(button->property("text").toString(), QString::fromUtf8("Canсel"));
        QCOMPARE(connection->status(), ConnectionController::Connecting);
        QCOMPARE(textOf(w, "contentText"), QString("Create a secure connection to the VPN server"));
        savePage(w, "real-connecting");
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Connected, 30000);
        QTRY_COMPARE(button->property("text").toString(), QString("Disconnect"));
        QCOMPARE(textOf(w, "contentText"), QString("Your connection is completely anonymous and secure"));
        // The prefix fits only 00:00:00 to 00:00:09, so this check has to stay close to the moment
        // of connecting.
        QTRY_VERIFY(textOf(w, "connectedTime").startsWith("00:00:0"));
        savePage(w, "real-connected");

        // Parameters: counters are "Unknown" until the first count, then megabytes.
        QVERIFY(clickItem(findItem(w, "infoButton")));
        QTRY_VERIFY(findItem(w, "paramsGrid"));
        QCOMPARE(textOf(w, "param_1"), QString("Germany"));
        QCOMPARE(textOf(w, "param_2"), QString("Frankfurt"));
        QTRY_VERIFY_WITH_TIMEOUT(!connection->bytesInOut().isEmpty(), 15000);
        // The counters are copied once, and the page's text is compared with this copy. A longer
        // pause between the two could let a new count come in.
        const QVariantList bytes = connection->bytesInOut();
        const QRegularExpression mb("^\\d+\\.\\d mb$");
        for (int i : {0, 1}) {
            // Element 0 belongs to param_3 and element 1 to param_4.
            const QString text = textOf(w, QString("param_%1").arg(i + 3));
            if (bytes[i].toDouble() > 0) {
                QVERIFY2(mb.match(text).hasMatch(), qPrintable(text));
                // The counters are in tenths of a megabyte: a value of 12 is shown as "1.2 mb". A
                // counter still at zero is shown as "Unknown", not as "0.0 mb".
                QCOMPARE(text, QString::number(bytes[i].toDouble() / 10, 'f', 1) + " mb");
            } else {
                QCOMPARE(text, QString("Unknown"));
            }
        }
        QTest::qWait(400);
        savePage(w, "real-parameters");
        // The address list waits for the in-tunnel authorisation; its text is the English one.
        QVERIFY(clickItem(findItem(w, "paramsAction_3")));
        QTRY_COMPARE(textOf(w, "ipListWaiting"),
                     QString("Synchronization is required to access this function. It will take no more than a minute."));
        QTRY_VERIFY(!findItem(w, "paramsGrid"));
        savePage(w, "real-iplist");
        QVERIFY(clickItem(findItem(w, "backArrow")));
        // The list page and the drawer both have a "backArrow". Waiting for the grid and then for
        // the page change to finish keeps the next click from hitting the arrow of the page that
        // is leaving.
        QTRY_VERIFY(findItem(w, "paramsGrid"));
        QTest::qWait(400);
        QVERIFY(clickItem(findItem(w, "backArrow")));
        QTRY_VERIFY(!findItem(w, "paramsGrid"));

        // The Connect page stayed alive under the drawer, so the button found at the start can
        // still be used.
        QVERIFY(clickItem(button));
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Disconnected, 15000);
        QTRY_COMPARE(button->property("text").toString(), QString("Connect"));
        QCOMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        savePage(w, "real-disconnected");
    }

    void passwordDialog_data()
    {
        QTest::addColumn<bool>("cancelWaiting");
        QTest::newRow("answer awaited") << false;
        QTest::newRow("progress cancelled") << true;
    }

    // PPTP without a stored password asks for one; the accepted password goes to the backend and
    // the connection starts after its answer, unless the user cancelled the wait.
    void passwordDialog()
    {
        QFETCH(bool, cancelWaiting);
        UiTestEnv::storeSignedIn("202600001234");
        AppSettings::instance()->setPptpPwd(QString());
        FakeFault slow;
        slow.kind = FakeFault::Delay;
        slow.delayMs = 1500;
        m_fx.env().backend.setFault("/api/setpass.php", slow);
        WinAppCore* core = m_fx.core();
        ConnectionController* connection = core->connectContr();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        // The start country decides the type when it arrives (back to Auto here): choose PPTP after it.
        QTRY_VERIFY(!core->settingsContr()->startCountry().isEmpty());
        connection->setCurrentConType(ConnectionController::PPTP);
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_VERIFY(findItem(w, "dialogField"));
        QCOMPARE(textOf(w, "dialogTitle"), QString("Password for L2TP/PPTP"));
        QCOMPARE(textOf(w, "dialogComment"), QString("Create password for L2TP/PPTP connection"));
        QCOMPARE(connection->status(), ConnectionController::Disconnected);
        typeInto(findItem(w, "dialogField"), "newpass_1");
        QTest::qWait(200);
        savePage(w, "real-password");
        QVERIFY(clickItem(findItem(w, "dialogAccept")));
        QTRY_VERIFY(findItem(w, "progressCancel"));
        QSignalSpy answered(core->settingsContr(), &SettingsController::rpwdChanged);
        // PPTP cannot dial on this host; what counts is whether an attempt starts at all.
        bool attempted = false;
        connect(connection, &ConnectionController::statusChanged, this, [&] {
            attempted = attempted || connection->status() == ConnectionController::Connecting;
        });
        if (cancelWaiting) {
            QTest::qWait(200);
            QVERIFY(clickItem(findItem(w, "progressCancel")));
        }
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toBool(), true);
        QCOMPARE(m_fx.env().backend.countTo("/api/setpass.php"), 1);
        QTest::qWait(300);
        QCOMPARE(attempted, !cancelWaiting);
        connection->disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Disconnected, 15000);
    }

    // Connecting on "Optimal" first resets the autostart server to the optimal one. With
    // "Minimize after connecting" the window hides once connected.
    void connectOnOptimal()
    {
        UiTestEnv::storeSignedIn("202600001234");
        AppSettings* settings = AppSettings::instance();
        settings->setMinimizeAfterConnection(true);
        WinAppCore* core = m_fx.core();
        ConnectionController* connection = core->connectContr();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        // Called without a country, this selects "Optimal", as the next checks confirm.
        core->servContr()->countrySelected();
        QCOMPARE(core->servContr()->state(), ServersController::Optimal);
        QCOMPARE(textOf(w, "selectedServerValue"), QString("Optimal"));
        // Puts a specific server, 101 in Germany, into the settings. Connecting must replace it
        // with -1 and an empty name; without these two lines the checks below could pass on values
        // that were never set.
        settings->setStartServerByName("Germany");
        settings->setStartServerID(101);
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_COMPARE(connection->status(), ConnectionController::Connecting);
        QCOMPARE(settings->startServerID(), -1);
        QCOMPARE(settings->startServerByName(), QString());
        QVERIFY(core->servContr()->currentServer());
        // Still visible while connecting: the window may hide only once the connection is up.
        QVERIFY(w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Connected, 30000);
        QTRY_VERIFY(!w->isVisible());
        // The window is hidden by now, so the test disconnects through the controller and not with
        // the button.
        connection->disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Disconnected, 15000);
    }

    // A favourite button selects its server and connects; the one in use does nothing while connected.
    void favouriteConnects()
    {
        UiTestEnv::storeSignedIn("202600001234");
        WinAppCore* core = m_fx.core();
        ConnectionController* connection = core->connectContr();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        QVERIFY(!findItem(w, "favouritesRow"));
        core->servContr()->countrySelected();
        // setProperty() returns true only for a property the class declares, so a renamed property
        // fails here and not later as a missing button.
        QVERIFY(core->servContr()->currentServer()->setProperty("isFavourite", true));
        QTRY_VERIFY(findItem(w, "favouriteButton"));
        QCOMPARE(findItem(w, "favouriteButton")->property("text").toString(), QString("Germany, Frankfurt"));
        savePage(w, "real-favourites");
        QVERIFY(clickItem(findItem(w, "favouriteButton")));
        // The state was Optimal until this click. The favourite must switch it to a selected
        // server and store that server's ID, 101, as the last one used.
        QCOMPARE(core->servContr()->state(), ServersController::ServerSelected);
        QCOMPARE(AppSettings::instance()->getLastUsedServerId(), 101);
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Connected, 30000);
        // Attached only after the connection is up, so any change seen comes from the second
        // click. The final status alone would not reveal a quick disconnect and reconnect.
        bool changed = false;
        connect(connection, &ConnectionController::statusChanged, this, [&] { changed = true; });
        QVERIFY(clickItem(findItem(w, "favouriteButton")));
        QTest::qWait(300);
        QVERIFY(!changed);
        QCOMPARE(connection->status(), ConnectionController::Connected);
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Disconnected, 15000);
        core->servContr()->currentServer()->setProperty("isFavourite", false);
    }
};

// Creates an application with GUI support, which the real window needs, after the static attribute
// at the top has been set.
QTEST_MAIN(TstUiConnect)
#include "tst_ui_connect.moc"

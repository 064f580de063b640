// Pages and their states with the program's application object and the fake backend (no openvpn
// needed).
#include "core/appsettings.h"
#include "account/codeinfo.h"
#include "account/ipinfo.h"
#include "core/logswriter.h"
#include "uicontrollers.h"
#include "uitest.h"
#include "application/winappcore.h"
#include "winapi/sim/control.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <memory>

using namespace zvtest;

// Runs during static initialisation, before main(): Qt reads this attribute when the application
// object is created, and QTEST_MAIN creates that object itself, so setting it in initTestCase()
// would be too late. The comma expression only gives the call a value to initialise the constant
// with.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {

// openvpn is not run here: any ports and any configuration text do.
constexpr quint16 kNoPort = 9;

// Error windows are top-level windows of their own, so they are looked up by object name in the
// application's window list and not inside the main window. Hidden ones are left out, which makes
// a dismissed window count as gone. The list is built anew on each call, so QTRY_COMPARE can poll
// it. It may be empty: check its size before first().
QList<QWindow*> visibleErrorWindows()
{
    QList<QWindow*> found;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == "windowError" && w->isVisible())
            found << w;
    return found;
}

} // namespace

class TstUiPages : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;

private slots:
    void initTestCase() { registerUiTypes(); }

    // Runs before each test function and again before each data row, so rows don't share a fixture
    // state. A failed QVERIFY here makes Qt Test skip the test body.
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        // Whatever strings end() returns fail the test, even if its own checks passed, and are
        // joined into the failure message.
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // The three slides, Back on the second, and both ways out to Activate.
    void onboarding_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skip on first slide") << true;
        QTest::newRow("start on last slide") << false;
    }
    void onboarding()
    {
        QFETCH(bool, skip);
        QSignalSpy initialised(m_fx.core(), &AppCore::loadingStateChanged);
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QCOMPARE(initialised.count(), 1);  // main.qml called AppCore.init()
        if (skip)
            savePage(w, "loading");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Onboarding"), 20000);
        QVERIFY(settle(w));
        QCOMPARE(textOf(w, "contentText"), QString("Secure connection"));
        QCOMPARE(textOf(w, "infoText"), QString("We do not store or share your online history with anyone"));
        QCOMPARE(findItem(w, "leftButton")->property("text").toString(), QString("Skip"));
        QCOMPARE(findItem(w, "rightButton")->property("text").toString(), QString("Next"));
        if (!skip) {
            savePage(w, "onboarding-1");
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Blocked content is fully available"));
            QCOMPARE(textOf(w, "infoText"),
                     QString("You have full access to all information that is not available     in your country"));
            QCOMPARE(findItem(w, "leftButton")->property("text").toString(), QString("Back"));
            savePage(w, "onboarding-2");
            QVERIFY(clickItem(findItem(w, "leftButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Secure connection"));
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Blocked content is fully available"));
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Fast internet connection"));
            QCOMPARE(findItem(w, "rightButton")->property("text").toString(), QString("Start"));
            savePage(w, "onboarding-3");
        }
        QVERIFY(clickItem(findItem(w, skip ? "leftButton" : "rightButton")));
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QTRY_VERIFY(!findItem(w, "main_Onboarding"));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 1);
        if (!skip)
            savePage(w, "activate");
    }

    // Remaining-time and address lines of the status header, by code status and time left.
    void statusHeaderLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("remain");
        QTest::addColumn<QString>("expected");
        // 90061 = 86400 + 3600 + 60 + 1. Only days and hours are shown; the remaining minute and
        // second are dropped.
        QTest::newRow("day and hour") << 3 << 90061 << "Remain 1 day and 1 hour";
        // The 59 seconds over two days don't amount to an hour, and the hours part is left out
        // instead of reading "0 hours".
        QTest::newRow("days only") << 3 << 2 * 86400 + 59 << "Remain 2 days";
        QTest::newRow("hours only") << 3 << 7200 << "Remain 2 hours";
        // 3599 seconds are 59 whole minutes and 59 seconds: rounded down, not up to an hour.
        QTest::newRow("under an hour") << 3 << 3599 << "Remain 59 minutes";
        // Under a minute the text is rounded up to 1, so a code that still has time left doesn't
        // show 0 minutes.
        QTest::newRow("under a minute") << 3 << 30 << "Remain 1 minute";
        QTest::newRow("nothing left") << 3 << 0 << "";
        QTest::newRow("no code") << 0 << 0 << "activation code is not entered";
        // The 500 seconds are there to show that this status wins over the time left.
        QTest::newRow("not activated") << 1 << 500 << "not activated";
    }
    void statusHeaderLines()
    {
        QFETCH(int, status);
        QFETCH(int, remain);
        QFETCH(QString, expected);
        // The sign-in must be stored before the window loads, as that decides whether the start
        // leads to the Connect page.
        UiTestEnv::storeSignedIn("202600001234");
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openConnectPage(engine, m_fx);
        QVERIFY(w);
        // Wait for the code's own 30 days to arrive before overwriting them; otherwise a late
        // answer could replace the values of the data row.
        QTRY_VERIFY(textOf(w, "remainLine").startsWith("Remain 30 days"));
        CodeInfo* code = core->settingsContr()->currentCode();
        code->setRemain(remain);
        code->setStatus(CodeInfo::CodeStatus(status));
        // Compared once, without polling: the bindings are re-evaluated inside the setters.
        QCOMPARE(textOf(w, "remainLine"), expected);
        // The data tag becomes part of the picture's name, for example "day and hour" gives
        // "status-day-and-hour", so rows don't overwrite each other.
        savePage(w, QString("status-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-')));

        IpInfo* ip = core->settingsContr()->ipInfo();
        QTRY_COMPARE(textOf(w, "ipLine"), QString("Germany: 203.0.113.7"));
        // Without a country only that half of the line is replaced; the address stays. The
        // NotAvailable state below replaces the whole line.
        ip->setCountry("");
        QCOMPARE(textOf(w, "ipLine"), QString("Check in progress...: 203.0.113.7"));
        ip->setState(IpInfo::NotAvailable);
        QCOMPARE(textOf(w, "ipLine"), QString("not available"));
        QCOMPARE(findObject(w, "ipLine", true)->property("color").value<QColor>(), QColor("#F14F4F"));
    }

    void expiredCodeDialog()
    {
        UiTestEnv::storeSignedIn("202600001234");
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openConnectPage(engine, m_fx);
        QVERIFY(w);
        CodeInfo* code = core->settingsContr()->currentCode();
        // Expired must be set after the activation has come through, or the activation could
        // overwrite it and the dialog would not be tested on a change from Activated.
        QTRY_COMPARE(code->status(), CodeInfo::Activated);
        code->setStatus(CodeInfo::Expired);
        QTRY_VERIFY(findItem(w, "dialogYes"));
        QCOMPARE(textOf(w, "dialogTitle"), QString("Code 202600001234 is expired"));
        QCOMPARE(textOf(w, "dialogComment"), QString("Code is expired, renew it or buy new one"));
        QCOMPARE(textOf(w, "remainLine"), QString("expired"));
        // The notice has a single button; there is nothing to decline.
        QVERIFY(!findItem(w, "dialogNo"));
        QTest::qWait(200);
        savePage(w, "connect-expired");
        QVERIFY(clickItem(findItem(w, "dialogYes")));
        QTRY_VERIFY(!findItem(w, "dialogYes"));
        // Shown again each time the status becomes Expired anew.
        code->setStatus(CodeInfo::Activated);
        // The status is still Expired after the dialog was closed, so it has to leave that value
        // first for the second Expired to be a change.
        code->setStatus(CodeInfo::Expired);
        QTRY_VERIFY(findItem(w, "dialogYes"));
    }

    // A code already expired when the window opens: the notice is up from the start.
    void expiredCodeAtStart()
    {
        WinAppCore* core = m_fx.core();
        // Code and status are set before any QML exists, so no change signal can reach the window:
        // it has to look at the status by itself when it starts.
        core->settingsContr()->currentCode()->setCode("202600005678");
        core->settingsContr()->currentCode()->setStatus(CodeInfo::Expired);
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QObject* notice = findObject(w, "expiredDialog");
        QVERIFY(notice);
        QTRY_VERIFY(notice->property("opened").toBool());
        QCOMPARE(textOf(w, "dialogTitle"), QString("Code 202600005678 is expired"));
        QVERIFY(clickItem(findItem(w, "dialogYes")));
        QTRY_VERIFY(!notice->property("visible").toBool());
    }

    // Signed in, but no configurations arrive: the big button stays blocked with its border.
    // The loading page does not wait for ever: it ends in an error window and the Connect page.
    void loadingPageWaitIsBounded()
    {
        UiTestEnv::storeSignedIn("202600001234");
        FakeFault broken;
        broken.kind = FakeFault::Status;
        broken.status = 500;
        // The fault has to be in place before the window loads, since the configurations are
        // requested during the start. Status 500 makes that request fail while the sign-in stays
        // valid.
        m_fx.env().backend.setFault("/api/vpn_get_config.php", broken);
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QObject* loading = findObject(w, "main_LoadingPage");
        QVERIFY(loading);
        // The real limit of one minute is checked here and then cut to 300 ms below, so that the
        // test can reach its end quickly.
        QCOMPARE(loading->property("maxWait").toInt(), 60000);
        QTest::qWait(3500);  // past the 3-second check: still loading
        QVERIFY(findItem(w, "main_LoadingPage"));
        QVERIFY(visibleErrorWindows().isEmpty());
        loading->setProperty("maxWait", 300);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QTRY_COMPARE(visibleErrorWindows().size(), 1);
        QWindow* error = visibleErrorWindows().first();
        QVERIFY(textOf(error, "errorText").contains("The server list could not be loaded."));
        QVERIFY(settle(w));
        QQuickItem* button = findItem(w, "bigButton");
        QVERIFY(button->property("blocked").toBool());
        QCOMPARE(button->property("borderWidth").toInt(), 2);
        savePage(w, "connect-blocked");
        QVERIFY(clickItem(button));
        // Nothing should happen, and that can't be polled for: the pause gives a connection
        // wrongly started by the click time to show in the status.
        QTest::qWait(100);
        QCOMPARE(core->connectContr()->status(), ConnectionController::Disconnected);
        QVERIFY(clickItem(findItem(error, "errorYes")));
        QTRY_VERIFY(!error->isVisible());
    }

    // A firewall that cannot be set up says so in an error window, with the failed call and its status.
    void firewallFailureWindow()
    {
        winapi::sim::failCall(QStringLiteral("FwpmEngineOpen0"), winapi::ERROR_ACCESS_DENIED);
        WinAppCore* core = m_fx.core();
        // The scripted failure was set before core() was used; a null engine() confirms that it
        // took hold, so the window below reports a firewall that is really absent.
        QVERIFY(!core->engine());
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QTRY_COMPARE(visibleErrorWindows().size(), 1);
        QWindow* error = visibleErrorWindows().first();
        const QString text = textOf(error, "errorText");
        QVERIFY2(text.contains("kill switch and leak protection are not in force"), qPrintable(text));
        // 5 is the value of ERROR_ACCESS_DENIED, the status scripted above.
        QVERIFY2(text.contains("FwpmEngineOpen0 failed with 5"), qPrintable(text));
        QVERIFY(clickItem(findItem(error, "errorYes")));
        QTRY_VERIFY(!error->isVisible());
    }

    // Error windows open only for the values that have one; a new error replaces the old window;
    // OK switches to Auto (and 628 stores it).
    void errorWindows()
    {
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        // Both the controller's type and the stored one start as L2TP, so the two checks at the
        // end can each see a change to Auto.
        core->connectContr()->setCurrentConType(ConnectionController::L2TP);
        AppSettings::instance()->setTypeConnection(ConnectionController::L2TP);
        // The handler is a QML function, so it is called by name and its argument must be passed
        // as a QVariant.
        QMetaObject::invokeMethod(w, "onConnectionError", Q_ARG(QVariant, "720"));
        QTest::qWait(100);
        QVERIFY(visibleErrorWindows().isEmpty());
        QMetaObject::invokeMethod(w, "onConnectionError", Q_ARG(QVariant, "619"));
        QTRY_COMPARE(visibleErrorWindows().size(), 1);
        QVERIFY(textOf(visibleErrorWindows().first(), "errorText").contains("Switch to Auto mode?"));
        QMetaObject::invokeMethod(w, "onConnectionError", Q_ARG(QVariant, "628"));
        // The count is 1 both before and after the replacement, so it is the text checked below
        // that tells the new window from the old.
        QTRY_COMPARE(visibleErrorWindows().size(), 1);
        QWindow* error = visibleErrorWindows().first();
        QVERIFY(QTest::qWaitForWindowExposed(error));
        QVERIFY(textOf(error, "errorText").contains("L2TP/PPTP may not work with NAT technology."));
        // Top-level windows are listed as QWindow, while savePage() is given a QQuickWindow.
        if (auto qw = qobject_cast<QQuickWindow*>(error))
            savePage(qw, "error-628");
        QVERIFY(clickItem(findItem(error, "errorYes")));
        QTRY_VERIFY(!error->isVisible());
        QCOMPARE(core->connectContr()->currentConType(), ConnectionController::Auto);
        QCOMPARE(AppSettings::instance()->getTypeCon(), int(ConnectionController::Auto));
    }

    // The connection time keeps whole hours beyond a day.
    void connectionTimeText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start") << 0 << "00:00:00";
        QTest::newRow("a minute") << 61 << "00:01:01";
        // 90061 = 25 * 3600 + 61, so the hours run on to 25 and don't wrap to 01.
        QTest::newRow("a day and more") << 90061 << "25:01:01";
        // 4 * 86400 + 3599 seconds are 96 hours, 59 minutes and 59 seconds.
        QTest::newRow("four days") << 4 * 86400 + 3599 << "96:59:59";
    }
    void connectionTimeText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QQmlComponent component(&engine);
        // The URL gives the inline text a place to resolve its relative import from: "components"
        // becomes qrc:/qml/components. No file of that name is read, as the text is passed in
        // directly.
        component.setData("import QtQuick 2.15\nimport \"components\"\nTimeOfConnected {}", QUrl("qrc:/qml/clock-test.qml"));
        // create() hands ownership to the caller. The pointer is declared after the engine, so the
        // object is destroyed before it.
        std::unique_ptr<QObject> clock(component.create());
        QVERIFY2(clock, qPrintable(component.errorString()));
        QCOMPARE(clock->property("timeText").toString(), QString("VPN not connected"));
        QVariant text;
        // Calling format() directly tests long times without waiting for them. A QML function
        // without declared types returns a QVariant, and any other return type here would make the
        // call fail.
        QVERIFY(QMetaObject::invokeMethod(clock.get(), "format", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, seconds)));
        QCOMPARE(text.toString(), expected);
    }

    // Disconnected, with "Show optimal server on status bar" on, the status line alternates every
    // 3 seconds between the time text and the server; with it off it keeps the time text.
    void statusLineAlternates()
    {
        UiTestEnv::storeSignedIn("202600001234");
        QQmlApplicationEngine engine;
        QQuickWindow* w = openConnectPage(engine, m_fx);
        QVERIFY(w);
        QTRY_COMPARE(textOf(w, "selectedServerValue"), QString("Frankfurt"));
        QCOMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        QTest::qWait(3300);
        QCOMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        AppSettings::instance()->setShowOptimalServer(true);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(w, "connectedTime"), QString("Optimal server: Germany Frankfurt"), 20000);
        savePage(w, "connect-optimal-line");
        QTRY_COMPARE_WITH_TIMEOUT(textOf(w, "connectedTime"), QString("VPN not connected"), 20000);
    }

    // The window's own close only hides it; quitting goes through the main window's close().
    void closeHidesTheWindow()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        const auto closeRequests = [] { return LogsWriter::instance()->savedLogs().count("Close application"); };
        // The log can already hold such lines from earlier tests, so only the difference is
        // compared.
        const int before = closeRequests();
        QVERIFY(w->isVisible());
        // This is QWindow's own close(), which returns false when the window refuses to close. The
        // call by name further down reaches the close() function declared in QML.
        QVERIFY(!w->close());
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(engine.rootObjects().size(), 1);
        QCOMPARE(closeRequests(), before);
        QMetaObject::invokeMethod(w, "open");
        QTRY_VERIFY(w->isVisible());
        // On a visible window showWindow() hides it, so it works as a toggle.
        QMetaObject::invokeMethod(w, "showWindow");
        QTRY_VERIFY(!w->isVisible());
        // Disconnected, AppCore.closeApp() ends the program at once, with 0.
        QTimer::singleShot(0, w, [w] { QMetaObject::invokeMethod(w, "close"); });
        QObject guard;
        // If the program doesn't quit, this ends the loop 5 seconds after the close timeout with
        // 99, and the comparison fails instead of hanging. The guard object cancels the timer when
        // the test returns earlier.
        QTimer::singleShot(AppCore::closeTimeoutMs + 5000, &guard, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(closeRequests(), before + 1);
    }
};

QTEST_MAIN(TstUiPages)
#include "tst_ui_pages.moc"

// The shell's native helpers under the real main window: the close button, the tray's show/hide
// entry, and what the test port's commands do to the pages.
#include "core/appsettings.h"
#include "loopbackservice.h"
#include "shell/systemtray.h"
#include "shell/testtcpserver.h"
#include "uicontrollers.h"
#include "uitest.h"
#include "windowmanager.h"

#include "winapi/sim/control.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

// No VPN peer is needed: a connection only has to start.
class TestShellMainWindow : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;

private slots:
    void initTestCase() { registerUiTypes(); }
    void init()
    {
        const quint16 nobody = QUrl(closedLoopbackAddress()).port();
        QVERIFY(m_fx.begin(nobody, nobody, QStringLiteral("client\nremote 127.0.0.1\n")));
    }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // The close button only hides the window; the tray then offers "Show", and its entry opens it again.
    void closeButtonHides()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QAction* show = SystemTray::instance()->menu()->actions().at(3);
        QTRY_COMPARE(show->text(), QString("Hide"));
        QVERIFY(sendCloseRequest(w->winId()));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(show->text(), QString("Show"));
        show->trigger();
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(show->text(), QString("Hide"));
    }

    // On a 150 % monitor the window and everything laid out in it are half as large again.
    void scaledAt150Percent()
    {
        winapi::sim::setMonitorDpi(0, 144);
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QTRY_COMPARE(w->size(), QSize(437, 714));
        QTRY_VERIFY(findItem(w, "main_Onboarding"));
        QVERIFY(settle(w));
        savePage(w, "shell-onboarding-150");
        winapi::sim::setMonitorDpi(0, 96);
        QTRY_COMPARE(w->size(), QSize(291, 476));
    }

    // The big-button command presses the button of the page on top only.
    void bigButtonOfTopPage()
    {
        UiTestEnv::storeSignedIn("202600001234");
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = openConnectPage(engine, m_fx);
        QVERIFY(w);
        QQuickItem* button = findItem(w, "bigButton");
        QTRY_VERIFY_WITH_TIMEOUT(button && !button->property("blocked").toBool(), 10000);
        QVariant page;
        QVERIFY(QMetaObject::invokeMethod(w, "showPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, "main_Activate"),
                                          Q_ARG(QVariant, "pages/Activate.qml")));
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QVERIFY(settle(w));

        emit core->testServer()->toQMLTcpSocketBigBlueButtonPushed();
        QTRY_VERIFY(findItem(w, "SelectPayment")); // Activate's button
        QTest::qWait(200);
        QCOMPARE(core->connectContr()->status(), ConnectionController::Disconnected);

        QVERIFY(QMetaObject::invokeMethod(w, "showPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, "main_Connect"),
                                          Q_ARG(QVariant, "pages/Connect.qml")));
        QTRY_VERIFY(settle(w) && !findItem(w, "main_Activate"));
        emit core->testServer()->toQMLTcpSocketBigBlueButtonPushed();
        QTRY_COMPARE(core->connectContr()->status(), ConnectionController::Connecting);
        core->connectContr()->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(core->connectContr()->status(), ConnectionController::Disconnected, 15000);
    }

    // The kill-switch command moves between off and on with the connected VPN.
    void killSwitchCommand()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        AppSettings* s = AppSettings::instance();
        s->setKillSwitch(AppSettings::KSNever);
        emit m_fx.core()->testServer()->toQML_EnableDisableKillSwitch();
        QCOMPARE(s->killSwitch(), AppSettings::KSWithConnectedVPN);
        emit m_fx.core()->testServer()->toQML_EnableDisableKillSwitch();
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);
        s->setKillSwitch(AppSettings::KSDuringAppLaunch);
        emit m_fx.core()->testServer()->toQML_EnableDisableKillSwitch();
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);
    }
};

QTEST_MAIN(TestShellMainWindow)
#include "tst_shell_mainwindow.moc"

// Every page reached by clicks from the main window, in English and in Russian, with a screenshot
// of each and no QML warning on the way.
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "account/settingscontroller.h"
#include "connection/connectioncontroller.h"
#include "winapi/sim/control.h"
#include "catalogue/serverscontroller.h"
#include "catalogue/speedtest.h"
#include "uicontrollers.h"
#include "testenv.h"
#include "uitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <array>
#include <initializer_list>
#include <memory>
#include <QQuickWindow>
#include <QTest>

using namespace zvtest;

// Walks one signed-in session through the program's pages and dialogs, once per language, saving a
// screenshot at each stop. The walk is a single long chain: open() and openDialog() confirm that a
// click led where it should, and back() has to bring the window to the page holding the next row,
// so a step added or removed shifts what follows. Dialogs that would end the session or the
// program are answered with "no". The constant is evaluated before main(), as the scaling
// attribute must be set before the application object is created.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;
}

class TstUiNavigation : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    QQuickWindow* m_w = nullptr;
    QString m_lang;
    // Texts that did not fit, by screenshot.
    QStringList m_cut;

    void shoot(QQuickWindow* window, const QString& shot)
    {
        const QString name = shot + "-" + m_lang;
        savePage(window, name);
        for (const QString& cut : textsThatDoNotFit(window))
            m_cut << name + ": " + cut;
    }

    // Waits for every stack to come to rest.
    void rest() { QTest::qWait(450); }
    bool click(const QString& name) { return clickNamed(m_w, name); }
    bool open(const QString& name, const QString& shot)
    {
        if (!QTest::qWaitFor([&] { return findItem(m_w, name) != nullptr; }, 5000)) {
            qWarning() << "page not shown:" << name;
            return false;
        }
        rest();
        shoot(m_w, shot);
        return true;
    }
    bool openDialog(const QString& name, const QString& shot)
    {
        if (!openedPopup(m_w, name))
            return false;
        shoot(m_w, shot);
        return true;
    }
    bool back() { return click("backArrow"); }
    // The status header's first line for the fake backend's address.
    QString ipLine() const
    {
        return (m_lang == "ru" ? QString::fromUtf8("Германия") : QStringLiteral("Germany")) + ": 203.0.113.7";
    }
    QString title() { return textOf(m_w, "headerTitle"); }
    bool closeDialog(const QString& dialog)
    {
        QObject* popup = openedPopup(m_w, dialog);
        if (!popup)
            return false;
        QMetaObject::invokeMethod(popup, "close");
        return QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }, 3000);
    }
    // Opens a dialog from a row, shoots it and closes it.
    bool dialogFrom(const QString& row, const QString& dialog, const QString& shot)
    {
        return click(row) && openDialog(dialog, shot) && closeDialog(dialog);
    }
    // Each as dialogFrom: row, dialog, shot.
    bool dialogsFrom(std::initializer_list<std::array<const char*, 3>> dialogs)
    {
        for (const auto& d : dialogs)
            if (!dialogFrom(d[0], d[1], d[2])) {
                qWarning() << "dialog not shown:" << d[1];
                return false;
            }
        return true;
    }
    bool useLanguage(const QString& locale)
    {
        m_lang = QLocale(locale).name().left(2);
        m_cut.clear();
        // As main does: the translation of the system's locale.
        QLocale::setDefault(QLocale(locale));
        useTranslationFor(QLocale());
        // The working directory as scripts/run lays it out: the country names the build ships
        // in the program directory, linked into the run folder.
        const QString names = QStringLiteral("utils/countries/ru/countries.json");
        return QDir().mkpath(QFileInfo(names).path()) && QFile::link(binDir() + "/" + names, names);
    }
    static void languages()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en_US";
        QTest::newRow("ru") << "ru_RU";
    }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        // Default locale and translation hold for the whole process, so the Russian pass has to be
        // undone here, where it also happens after a failed check. setDefault() goes first because
        // QLocale() picks up the default just set.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useTranslationFor(QLocale());
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    void everyPage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("settingsTitle");
        QTest::addColumn<QString>("speedtestButton");
        QTest::newRow("en") << "en_US" << "Settings" << "Start test";
        QTest::newRow("ru") << "ru_RU" << QString::fromUtf8("Настройки") << QString::fromUtf8("Начать тест");
    }
    void everyPage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, settingsTitle);
        QFETCH(QString, speedtestButton);
        QVERIFY(useLanguage(locale));
        UiTestEnv::storeSignedIn("202600001234");
        QQmlApplicationEngine engine;
        m_w = openConnectPage(engine, m_fx);
        QVERIFY(m_w);
        QVERIFY(open("main_Connect", "connect"));
        // The status header names the country in the window's language.
        QTRY_COMPARE(textOf(m_w, "ipLine"), ipLine());
        QVERIFY(click("infoButton"));
        QVERIFY(open("paramsNotConnected", "parameters"));
        QMetaObject::invokeMethod(findObject(m_w, "paramsDrawer"), "close");
        rest();

        // Countries and servers.
        QVERIFY(click("serverRow"));
        QVERIFY(open("SelectCountry", "select-country-auto"));
        QVERIFY(click("manually"));
        QTRY_VERIFY(findItem(m_w, "countryArrow_DE"));
        QVERIFY(open("SelectCountry", "select-country"));
        // The placeholder country: the servers added on request.
        QVERIFY(click("countryRow_RU"));
        QVERIFY(openDialog("blockedServerDialog", "blocked-server"));
        QVERIFY(click("dialogYes"));
        QTRY_VERIFY(!findItem(m_w, "dialogYes"));
        QVERIFY(click("countryArrow_DE"));
        QVERIFY(open("SelectServer", "select-server"));
        // What a server that answers no echo asks before connecting.
        QObject* down = findObject(m_w, "downServerDialog");
        QVERIFY(down);
        down->setProperty("name", "Frankfurt");
        QMetaObject::invokeMethod(down, "open");
        QVERIFY(openDialog("downServerDialog", "down-server"));
        QVERIFY(closeDialog("downServerDialog"));
        QVERIFY(back());
        QVERIFY(back());

        // Settings, first page.
        QVERIFY(click("gearButton"));
        QVERIFY(open("settings_FirstPage", "settings"));
        QCOMPARE(title(), settingsTitle);

        // Account pages.
        QVERIFY(click("rowMyCodes"));
        QVERIFY(open("settings_CodesPage", "codes"));
        QVERIFY(click("rowBuy"));
        QVERIFY(open("SelectPayment", "codes-tariffs"));
        QVERIFY(back());
        QVERIFY(click("rowEnterCode"));
        QVERIFY(openDialog("anotherCodeDialog", "codes-another-code"));
        QVERIFY(click("dialogYes"));
        QVERIFY(open("SettingsEnterCode", "codes-enter-code"));
        QVERIFY(back());
        QVERIFY(click("rowRestore"));
        QVERIFY(open("RestoreCode", "restore-code"));
        QVERIFY(back());
        QVERIFY(click("rowHistory"));
        QVERIFY(open("settings_PaymentHistory", "payment-history"));
        // The dialog of a chosen history code, for a usable, an expired and an unused code.
        QObject* codeSelect = findObject(m_w, "dialogCodeSelect");
        QVERIFY(codeSelect);
        for (int remain : {12, 0, -1}) {
            const QVariantMap entry{{"code", "202600005678"}, {"days", 365}, {"remain", remain},
                                    {"created", "06.12.2025"}, {"activated", "07.12.2025"}};
            QMetaObject::invokeMethod(codeSelect, "setCode", Q_ARG(QVariant, entry));
            QMetaObject::invokeMethod(codeSelect, "open");
            QVERIFY(openDialog("dialogCodeSelect", "history-code-" + codeSelect->property("dialogState").toString()));
            QVERIFY(closeDialog("dialogCodeSelect"));
        }
        QVERIFY(click("updateHistory"));
        QVERIFY(open("historyEmail", "payment-history-email"));
        QVERIFY(back());
        QVERIFY(click("rowLogout"));
        QVERIFY(openDialog("logoutDialog", "codes-logout"));
        QVERIFY(click("dialogNo"));
        QVERIFY(back());

        // Autostart and its server choice.
        QVERIFY(click("rowAutostart"));
        QVERIFY(open("Autostart", "autostart"));
        QVERIFY(click("rowStartServer"));
        QVERIFY(open("SelectCountryAutostart", "autostart-country"));
        QVERIFY(click("manually"));
        QVERIFY(click("countryArrow_DE"));
        QVERIFY(open("SelectServerAutostart", "autostart-server"));
        QVERIFY(back());
        QVERIFY(back());
        QVERIFY(back());

        // Extra and below.
        QVERIFY(click("rowExtra"));
        QVERIFY(open("settings_Extra", "extra"));
        QVERIFY(dialogsFrom({{"rowConType", "typeDialog", "extra-type"},
                             {"rowDns", "dnsDialog", "extra-dns"},
                             {"rowEncryption", "encryptionDialog", "extra-encryption"},
                             {"rowKillSwitch", "killSwitchDialog", "extra-kill-switch"}}));
        QVERIFY(click("rowProxy"));
        QVERIFY(open("settings_ProxySettings", "proxy"));
        QVERIFY(click("rowEnableProxy"));
        QVERIFY(click("rowProxyAuth"));
        QVERIFY(open("rowCheckProxy", "proxy-on"));
        QVERIFY(dialogsFrom({{"rowProxyType", "proxyTypeDialog", "proxy-type"},
                             {"rowProxyHost", "proxyHostDialog", "proxy-host"},
                             {"rowProxyPort", "proxyPortDialog", "proxy-port"},
                             {"rowProxyLogin", "proxyLoginDialog", "proxy-login"},
                             {"rowProxyPassword", "proxyPwdDialog", "proxy-password"}}));
        QVERIFY(click("rowCheckProxy"));
        QVERIFY(openDialog("proxyProgress", "proxy-check"));
        QObject* progress = openedPopup(m_w, "proxyProgress");
        QTRY_VERIFY_WITH_TIMEOUT(!progress->property("visible").toBool(), 15000);
        QVERIFY(click("rowProxyAuth"));
        QVERIFY(click("rowEnableProxy"));
        QVERIFY(back());
        QVERIFY(click("rowOptimal"));
        QVERIFY(open("settings_OptimalServer", "optimal-server"));
        QVERIFY(click("optimalCountry_DE"));
        QVERIFY(open("optimalServerCheck_101", "optimal-server-open"));
        QVERIFY(back());
        QVERIFY(click("rowSpeedtest"));
        QVERIFY(open("Speedtest", "speedtest"));
        QCOMPARE(findItem(m_w, "bigButton")->property("text").toString(), speedtestButton);
        // Started, left (which pauses it) and opened again: the footer asks how to go on. Slow
        // echo answers keep the test running meanwhile.
        winapi::sim::ScriptedEcho slow;
        slow.roundTripTime = 5;
        slow.delayMs = 3000;
        winapi::sim::scriptEcho("127.0.0.1", slow);
        QTRY_VERIFY(!m_fx.core()->servContr()->pingService()->running());
        QVERIFY(click("bigButton"));
        QVERIFY(open("Speedtest", "speedtest-running"));
        QVERIFY(back());
        QVERIFY(click("rowSpeedtest"));
        QVERIFY(open("Speedtest", "speedtest-paused"));
        QVERIFY(dialogFrom("bigButton", "continueDialog", "speedtest-continue"));
        Speedtest::instance()->stop();
        winapi::sim::clearEchoScripts();
        QVERIFY(back());
        QVERIFY(back());

        // Support and the logs.
        QVERIFY(click("rowSupport"));
        QVERIFY(open("settings_Support", "support"));
        QVERIFY(click("rowLogs"));
        LogsWriter::writeLog("Application version 2.5 started. Build number 1");
        QVERIFY(open("Logs", "logs"));
        QVERIFY(click("switchButton"));
        QVERIFY(open("Logs", "logs-openvpn"));
        QVERIFY(back());
        QVERIFY(back());

        QVERIFY(click("rowDefaults"));
        QVERIFY(openDialog("defaultsDialog", "settings-defaults"));
        QVERIFY(click("dialogNo"));
        QVERIFY(click("rowClose"));
        QVERIFY(openDialog("closeDialog", "settings-close"));
        QVERIFY(click("dialogNo"));
        QVERIFY(back());
        QVERIFY(open("main_Connect", "connect-again"));
        QVERIFY2(m_cut.isEmpty(), qPrintable(m_cut.join('\n')));
    }

    // Without a code: the loading page, the three onboarding slides, the sign-in pages, the
    // sign-in errors and the code recovery by e-mail with its result.
    void signedOutPages_data() { languages(); }
    void signedOutPages()
    {
        QFETCH(QString, locale);
        QVERIFY(useLanguage(locale));
        QQmlApplicationEngine engine;
        m_w = loadMainWindow(engine, m_fx);
        QVERIFY(m_w);
        shoot(m_w, "loading");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_w, "main_Onboarding"), 6000);
        QVERIFY(settle(m_w));
        for (int slide = 1; slide <= 3; ++slide) {
            rest();
            shoot(m_w, QStringLiteral("onboarding-%1").arg(slide));
            QVERIFY(click("rightButton"));
        }
        QVERIFY(open("main_Activate", "activate"));
        QTRY_COMPARE(textOf(m_w, "ipLine"), ipLine());
        QVERIFY(click("bigButton"));
        QVERIFY(open("SelectPayment", "select-payment"));
        QVERIFY(click("bigButton"));
        QVERIFY(open("SettingsEnterCode", "enter-code"));
        SettingsController* account = m_fx.core()->settingsContr();
        typeInto(findItem(m_w, "inputField"), "1234");
        pressKey(findItem(m_w, "inputField"), Qt::Key_Return);
        QTest::qWait(1500);
        QVERIFY(open("SettingsEnterCode", "enter-code-invalid"));
        QMetaObject::invokeMethod(account, "codeExpired");
        QVERIFY(openDialog("codeExpiredDialog", "enter-code-expired"));
        QVERIFY(click("dialogNo"));
        QMetaObject::invokeMethod(account, "authErrorOccured");
        account->setBlockedInput(true);
        QVERIFY(open("SettingsEnterCode", "enter-code-blocked"));
        account->setBlockedInput(false);

        QVERIFY(back());
        QVERIFY(back());
        QVERIFY(open("main_Activate", "activate-again"));
        QVERIFY(click("gearButton"));
        QVERIFY(open("settings_FirstPage", "settings-signed-out"));
        QVERIFY(click("rowMyCodes"));
        QVERIFY(click("rowRestore"));
        QVERIFY(open("RestoreCode", "restore-code-signed-out"));
        typeInto(findItem(m_w, "inputField"), "user@example.com");
        pressKey(findItem(m_w, "inputField"), Qt::Key_Return);
        QVERIFY(open("EnterRestoreCode", "enter-restore-code"));
        typeInto(findItem(m_w, "inputField"), "246810");
        pressKey(findItem(m_w, "inputField"), Qt::Key_Return);
        QVERIFY(openDialog("dialogRestoreCode", "restore-result"));
        QVERIFY(click("dialogNo"));
        QVERIFY2(m_cut.isEmpty(), qPrintable(m_cut.join('\n')));
    }

    // Connected (over L2TP to the simulated remote-access service): the password dialog, the
    // status page, the parameters and the address list; then every error window.
    void connectedPages_data() { languages(); }
    void connectedPages()
    {
        QFETCH(QString, locale);
        QVERIFY(useLanguage(locale));
        const QString password = QStringLiteral("newpass_1");
        QByteArray list = oneServerList(1, 2);
        list.replace("</services>", "<l2tp><ip>127.0.0.1</ip><service_id>3</service_id><port>1701</port></l2tp></services>");
        m_fx.env().backend.setAnswer("/api/serverlist.php", FakeAnswer::text(list));
        winapi::sim::SimRasServer ras;
        ras.address = QStringLiteral("127.0.0.1");
        ras.userName = QStringLiteral("202600001234");
        ras.password = password;
        ras.presharedKey = QStringLiteral("lkjhgfdsapoiuy");
        winapi::sim::setRasServer(ras);
        UiTestEnv::storeSignedIn("202600001234");
        AppSettings* s = AppSettings::instance();
        s->setTypeConnection(ConnectionController::L2TP);
        s->setPptpPwd(QString());
        s->setL2tpPresharedKey(ras.presharedKey);
        ConnectionController* connection = m_fx.core()->connectContr();
        QQmlApplicationEngine engine;
        m_w = openConnectPage(engine, m_fx);
        QVERIFY(m_w);
        QQuickItem* button = findItem(m_w, "bigButton");
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("blocked").toBool(), 10000);

        QVERIFY(click("gearButton"));
        QVERIFY(click("rowExtra"));
        QVERIFY(open("settings_Extra", "extra-l2tp"));
        QVERIFY(dialogFrom("rowPassword", "extraPwdDialog", "extra-password"));
        QVERIFY(back());
        QVERIFY(back());

        QVERIFY(click("bigButton"));
        QVERIFY(openDialog("pwdDialog", "password"));
        typeInto(findItem(m_w, "dialogField"), password);
        QVERIFY(click("dialogAccept"));
        QVERIFY(openDialog("pwdProgress", "password-progress"));
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == ConnectionController::Connected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!findObject(m_w, "pwdProgress")->property("visible").toBool(), 5000);
        QVERIFY(open("main_Connect", "connected"));
        // Connecting asked for the address and its country again: still named in the window's language.
        QTRY_COMPARE(textOf(m_w, "ipLine"), ipLine());
        QVERIFY(click("infoButton"));
        QVERIFY(open("paramsGrid", "parameters-connected"));
        QVERIFY(click("paramsAction_3"));
        QVERIFY(open("ipListPage", "ip-list"));
        QVERIFY(back());
        QMetaObject::invokeMethod(findObject(m_w, "paramsDrawer"), "close");
        rest();
        QVERIFY(click("bigButton"));
        QTRY_VERIFY(connection->status() == ConnectionController::Disconnected);

        for (const char* name : {"mainErrorWindow619", "mainErrorWindow628", "mainErrorWindow789",
                                 "mainErrorWindow809", "mainErrorWindowFirewall", "LoadingError"}) {
            QMetaObject::invokeMethod(m_w, "createErrowWindow", Q_ARG(QVariant, QStringLiteral("%1.qml").arg(name)));
            QQuickWindow* error = nullptr;
            QTRY_VERIFY((error = qobject_cast<QQuickWindow*>(m_w->property("errorWin").value<QObject*>())) && error->isExposed());
            shoot(error, "error-" + QString(name).remove("mainErrorWindow"));
            error->close();
            QTRY_VERIFY(!error->isVisible());
        }
        QQmlComponent crash(&engine, QUrl("qrc:/qml/CrashWindow.qml"));
        engine.rootContext()->setContextProperty("errCode", "0xc0000005");
        engine.rootContext()->setContextProperty("errAdr", "0x0040a1b2");
        std::unique_ptr<QObject> crashWindow(crash.create());
        auto* crashed = qobject_cast<QQuickWindow*>(crashWindow.get());
        QVERIFY2(crashed, qPrintable(crash.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(crashed));
        shoot(crashed, "crash");
        QVERIFY2(m_cut.isEmpty(), qPrintable(m_cut.join('\n')));
    }

};

QTEST_MAIN(TstUiNavigation)
#include "tst_ui_navigation.moc"

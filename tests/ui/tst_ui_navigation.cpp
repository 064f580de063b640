// Every page reached by clicks from the main window, in English and in Russian, with a screenshot
// of each and no QML warning on the way.
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

using namespace zvtest;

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
    QString title() { return textOf(m_w, "headerTitle"); }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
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
        m_lang = QLocale(locale).name().left(2);
        m_cut.clear();
        // As main does: the translation of the system's locale.
        QLocale::setDefault(QLocale(locale));
        useTranslationFor(QLocale());
        UiTestEnv::storeSignedIn("202600001234");
        QQmlApplicationEngine engine;
        m_w = openConnectPage(engine, m_fx);
        QVERIFY(m_w);
        QVERIFY(open("main_Connect", "connect"));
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
        QVERIFY(click("countryArrow_DE"));
        QVERIFY(open("SelectServer", "select-server"));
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
        QVERIFY(click("rowConType"));
        QVERIFY(openDialog("typeDialog", "extra-type"));
        QObject* typeDialog = openedPopup(m_w, "typeDialog");
        QMetaObject::invokeMethod(typeDialog, "close");
        QTRY_VERIFY(!typeDialog->property("visible").toBool());
        QVERIFY(click("rowProxy"));
        QVERIFY(open("settings_ProxySettings", "proxy"));
        QVERIFY(click("rowEnableProxy"));
        QVERIFY(click("rowProxyAuth"));
        QVERIFY(open("rowCheckProxy", "proxy-on"));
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
        QVERIFY(back());
        QVERIFY(back());

        // Support and the logs.
        QVERIFY(click("rowSupport"));
        QVERIFY(open("settings_Support", "support"));
        QVERIFY(click("rowLogs"));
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
};

QTEST_MAIN(TstUiNavigation)
#include "tst_ui_navigation.moc"

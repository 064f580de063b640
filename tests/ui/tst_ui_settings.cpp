// The settings pages' rules on the program's application object: the rows and their enable rules,
// the connection type, the kill switch with Block IPv6, DNS, autostart rows and the proxy check.
#include "account/settingscontroller.h"
#include "account/testproxyserver.h"
#include "core/appsettings.h"
#include "fakehttpproxy.h"
#include "uicontrollers.h"
#include "uitest.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;
}

class TstUiSettings : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    QQuickWindow* m_w = nullptr;

    // Signed in, on the settings page reached by the gear, then the given first-page row.
    bool openSettingsRow(QQmlApplicationEngine& engine, const QString& row, const QString& page)
    {
        UiTestEnv::storeSignedIn("202600001234");
        m_w = openConnectPage(engine, m_fx);
        return m_w && clickNamed(m_w, "gearButton") && clickNamed(m_w, row)
            && QTest::qWaitFor([&] { return findItem(m_w, page) != nullptr; }, 5000);
    }
    static void choose(QObject* dialog, int index)
    {
        QMetaObject::invokeMethod(dialog, "select", Q_ARG(QString, QString()), Q_ARG(int, index));
    }
    bool rowEnabled(const QString& name) { return findItem(m_w, name)->isEnabled(); }
    bool rowChecked(const QString& name) { return findItem(m_w, name)->property("checked").toBool(); }
    QString rowComment(const QString& name) { return findItem(m_w, name)->property("comment").toString(); }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // The kill-switch choice switches Block IPv6 off and disables it; "Never" enables it again
    // without switching it on.
    void killSwitchAndBlockIPv6()
    {
        AppSettings::instance()->setKillSwitch(AppSettings::KSNever);
        AppSettings::instance()->setBlockIPv6(true);
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        QVERIFY(rowEnabled("rowBlockIPv6"));
        QVERIFY(rowChecked("rowBlockIPv6"));
        QVERIFY(clickNamed(m_w, "rowKillSwitch"));
        QObject* dialog = openedPopup(m_w, "killSwitchDialog");
        QVERIFY(dialog);
        choose(dialog, AppSettings::KSWithConnectedVPN);
        QCOMPARE(AppSettings::instance()->killSwitch(), AppSettings::KSWithConnectedVPN);
        QVERIFY(!AppSettings::instance()->getBlockIPv6());
        QTRY_VERIFY(!rowEnabled("rowBlockIPv6"));
        QVERIFY(!rowChecked("rowBlockIPv6"));
        QCOMPARE(rowComment("rowKillSwitch"), QString("With connected VPN"));
        choose(dialog, AppSettings::KSNever);
        QTRY_VERIFY(rowEnabled("rowBlockIPv6"));
        QVERIFY(!rowChecked("rowBlockIPv6"));
        QVERIFY(!AppSettings::instance()->getBlockIPv6());
    }

    // A kill-switch value outside the enumeration in the file is shown as the mode in force, the default.
    void invalidKillSwitchShowsTheModeInForce()
    {
        QSettings(AppSettings::defaultFileName(), QSettings::IniFormat).setValue("KillSwitch", 7);
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        QCOMPARE(rowComment("rowKillSwitch"), QString("Never"));
        QVERIFY(rowEnabled("rowBlockIPv6"));
    }

    // The type choice changes the controller's type, the caption names it, the file keeps it, and
    // the rows follow (Chameleon off for UDP, DNS and encryption off for L2TP/PPTP).
    void connectionTypeChoice()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        ConnectionController* contr = m_fx.core()->connectContr();
        QVERIFY(clickNamed(m_w, "rowConType"));
        QObject* dialog = openedPopup(m_w, "typeDialog");
        QVERIFY(dialog);

        struct Case { int index; ConnectionController::ConnectType type; const char* caption; bool chameleonRow; bool dnsRow; };
        const Case cases[] = {
            {2, ConnectionController::OpenVPNUDP, "OpenVPN(UDP)", false, true},
            {3, ConnectionController::L2TP, "L2TP", false, false},
            {4, ConnectionController::PPTP, "PPTP", false, false},
            {0, ConnectionController::Auto, "Auto", true, true},
            {1, ConnectionController::OpenVPNTCP, "OpenVPN(TCP)", true, true},
        };
        for (const Case& c : cases) {
            choose(dialog, c.index);
            QCOMPARE(contr->currentConType(), c.type);
            QTRY_COMPARE(rowComment("rowConType"), QString(c.caption));
            QCOMPARE(rowEnabled("rowChameleon"), c.chameleonRow);
            QCOMPARE(rowEnabled("rowDns"), c.dnsRow);
            QCOMPARE(rowEnabled("rowEncryption"), c.dnsRow);
            QCOMPARE(rowEnabled("rowPassword"), !c.dnsRow);
            if (c.type == ConnectionController::OpenVPNUDP)
                QVERIFY(!AppSettings::instance()->getChameleon());
            QTRY_COMPARE(QSettings(AppSettings::defaultFileName(), QSettings::IniFormat).value("currentConType").toInt(),
                         int(c.type));
        }
    }

    // "Accept" stores only an address; anything else stays in the dialog with the error.
    void dnsAcceptsOnlyAnAddress()
    {
        AppSettings::instance()->setDNS("1.1.1.1");
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        QVERIFY(clickNamed(m_w, "rowDns"));
        QObject* dialog = openedPopup(m_w, "dnsDialog");
        QVERIFY(dialog);
        QQuickItem* field = findItem(m_w, "dialogField");
        for (const char* bad : {"256.1.1.1", "8.8.8", "dns.example"}) {
            field->setProperty("text", QString(bad));
            QVERIFY(clickNamed(m_w, "dialogAccept"));
            QVERIFY(dialog->property("opened").toBool());
            QCOMPARE(AppSettings::instance()->getDNS(), QString("1.1.1.1"));
            QCOMPARE(findItem(m_w, "dialogComment")->property("color").value<QColor>(), QColor("#F14F4F"));
        }
        field->setProperty("text", QString("9.9.9.9"));
        QVERIFY(clickNamed(m_w, "dialogAccept"));
        QCOMPARE(AppSettings::instance()->getDNS(), QString("9.9.9.9"));
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QCOMPARE(rowComment("rowDns"), QString("9.9.9.9"));
    }

    // While connected (here: connecting) Extra and Default settings cannot be opened; the speed
    // test needs a sign-in and no connection.
    void rowsFollowTheConnection()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowAutostart", "Autostart"));
        QVERIFY(clickNamed(m_w, "backArrow"));
        QVERIFY(rowEnabled("rowExtra"));
        QVERIFY(rowEnabled("rowDefaults"));
        m_fx.core()->connectContr()->connect();
        QTRY_VERIFY(!rowEnabled("rowExtra"));
        QVERIFY(!rowEnabled("rowDefaults"));
        m_fx.core()->connectContr()->disconnect();
        QTRY_VERIFY(rowEnabled("rowExtra"));
    }

    // The two connect-at-start rows exclude each other; "Run at startup" goes to setAutostart.
    void autostartRows()
    {
        AppSettings::instance()->setConnectToLastUsedServer(true);
        AppSettings::instance()->setConnectToStartServer(false);
        AppSettings::instance()->setStartServerByName("Germany");
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowAutostart", "Autostart"));
        QVERIFY(rowChecked("rowLastUsed"));
        QVERIFY(findItem(m_w, "rowStartServer")->property("tittle").toString().contains("Germany"));
        findItem(m_w, "rowStartServer")->setProperty("checked", true);
        QVERIFY(AppSettings::instance()->getConnectToStartServer());
        QVERIFY(!AppSettings::instance()->getConnectToLastUsedServer());
        QVERIFY(!rowChecked("rowLastUsed"));
        QVERIFY(clickNamed(m_w, "rowLastUsed"));
        QVERIFY(AppSettings::instance()->getConnectToLastUsedServer());
        QVERIFY(!AppSettings::instance()->getConnectToStartServer());
        const bool before = AppSettings::instance()->autostart();
        QVERIFY(clickNamed(m_w, "rowRunAtStartup"));
        QCOMPARE(AppSettings::instance()->autostart(), !before);
    }

    // The proxy rows appear with the switch; a password shows as asterisks of its length; the check
    // reports each error as a toast and fails the progress dialog.
    void proxyPage_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("toast");
        QTest::newRow("host") << int(TestProxyServer::HostIsEmpty) << "Proxy host is incorrect";
        QTest::newRow("password") << int(TestProxyServer::PwdIsEmpty) << "Proxy password is incorrect";
        QTest::newRow("user") << int(TestProxyServer::UserNameIsEmpty) << "Proxy username is incorrect";
        QTest::newRow("not working") << int(TestProxyServer::ProxyNotWorking) << "Proxy server is not working";
    }
    void proxyPage()
    {
        QFETCH(int, error);
        QFETCH(QString, toast);
        AppSettings::instance()->setEnableProxy(false);
        AppSettings::instance()->setProxyEnableAuth(true);
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        QVERIFY(clickNamed(m_w, "rowProxy"));
        QTRY_VERIFY(findItem(m_w, "settings_ProxySettings"));
        QVERIFY(!findItem(m_w, "rowProxyHost"));
        QVERIFY(clickNamed(m_w, "rowEnableProxy"));
        QVERIFY(AppSettings::instance()->getEnableProxy());
        QVERIFY(findItem(m_w, "rowProxyHost"));

        QVERIFY(clickNamed(m_w, "rowProxyPassword"));
        QVERIFY(openedPopup(m_w, "proxyPwdDialog"));
        findItem(m_w, "dialogField")->setProperty("text", QString("s3cret!"));
        QVERIFY(clickNamed(m_w, "dialogAccept"));
        QCOMPARE(AppSettings::instance()->getProxyAuthPwd(), QString("s3cret!"));
        QCOMPARE(rowComment("rowProxyPassword"), QString("*******"));

        // The outcome is handed in as the checker reports it; its own probe is tested with the account.
        TestProxyServer* checker = m_fx.core()->settingsContr()->checkProxyServer();
        QVERIFY(findItem(m_w, "rowCheckProxy"));
        QMetaObject::invokeMethod(findObject(m_w, "proxyProgress"), "open");
        QObject* progress = openedPopup(m_w, "proxyProgress");
        QVERIFY(progress);
        emit checker->testProxyError(TestProxyServer::TestProxyError(error));
        QCOMPARE(progress->property("status").toInt(), 2);
        QTRY_COMPARE(textOf(m_w, "notifierText"), toast);
        QTRY_VERIFY_WITH_TIMEOUT(!progress->property("opened").toBool(), 20000);
    }

    // A real check from the page: the progress dialog ends with the answer in every case, also when
    // it is the answer already stored; Cancel leaves the stored answer as it was.
    void proxyCheckEnds_data()
    {
        QTest::addColumn<bool>("proxyUp");
        QTest::addColumn<bool>("validBefore");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("works, was valid") << true << true << false;
        QTest::newRow("works, was not valid") << true << false << false;
        QTest::newRow("dead, was valid") << false << true << false;
        QTest::newRow("dead, was not valid") << false << false << false;
        QTest::newRow("cancelled, was valid") << false << true << true;
        QTest::newRow("cancelled, was not valid") << false << false << true;
    }
    void proxyCheckEnds()
    {
        QFETCH(bool, proxyUp);
        QFETCH(bool, validBefore);
        QFETCH(bool, cancel);
        FakeHttpProxy proxy;
        QVERIFY(proxy.start());
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // The proxy is switched on from the page: until then the program's own requests go direct.
        AppSettings* s = AppSettings::instance();
        s->setEnableProxy(false);
        s->setProxyType(Zentrava::HTTP);
        s->setProxyHost(QStringLiteral("127.0.0.1"));
        s->setProxyPort(cancel ? silent.serverPort() : proxyUp ? proxy.port() : kNoPort);
        s->setProxyEnableAuth(false);
        s->setProxyIsValid(validBefore);
        QQmlApplicationEngine engine;
        QVERIFY(openSettingsRow(engine, "rowExtra", "settings_Extra"));
        QVERIFY(clickNamed(m_w, "rowProxy"));
        QTRY_VERIFY(findItem(m_w, "settings_ProxySettings"));
        QVERIFY(clickNamed(m_w, "rowEnableProxy"));
        QCOMPARE(s->getProxyIsValid(), validBefore);
        QCOMPARE(rowComment("rowCheckProxy"), validBefore ? QString("Valid") : QString("Not valid"));

        TestProxyServer* checker = m_fx.core()->settingsContr()->checkProxyServer();
        QSignalSpy finished(checker, &TestProxyServer::checkFinished);
        QVERIFY(clickNamed(m_w, "rowCheckProxy"));
        QObject* progress = openedPopup(m_w, "proxyProgress");
        QVERIFY(progress);
        bool validAfter = proxyUp;
        if (cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
            QMetaObject::invokeMethod(progress, "canceled");
            validAfter = validBefore;
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
            QCOMPARE(progress->property("status").toInt(), proxyUp ? 1 : 2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!progress->property("opened").toBool(), 10000);
        QCOMPARE(s->getProxyIsValid(), validAfter);
        QCOMPARE(rowComment("rowCheckProxy"), validAfter ? QString("Valid") : QString("Not valid"));
    }
};

QTEST_MAIN(TstUiSettings)
#include "tst_ui_settings.moc"

// Pages and components against QML stand-ins of the controllers.
#include "testenv.h"
#include "uitest.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>
#include <QDir>
#include <QColor>
#include <QGuiApplication>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

static QString standin(const QString& file)
{
    return sourceDir() + "/tests/ui/standins/" + file;
}

class TstUiPages : public QObject
{
    Q_OBJECT

private:
    QmlWarningGuard* m_guard = nullptr;
    int m_appCoreType = -1;
    int m_settingsType = -1;
    QTranslator m_translator;

    QObject* appCore(QQmlEngine& e) { return e.singletonInstance<QObject*>(m_appCoreType); }
    QObject* settings(QQmlEngine& e) { return e.singletonInstance<QObject*>(m_settingsType); }
    QObject* contr(QQmlEngine& e, const char* name) { return appCore(e)->property(name).value<QObject*>(); }

    QQuickWindow* load(QQmlApplicationEngine& engine)
    {
        engine.load(QUrl("qrc:/qml/main.qml"));
        QQuickWindow* w = mainWindow(engine);
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }

    // Clicks only once the page stack has finished its transition.
    bool settle(QQuickWindow* w)
    {
        QObject* stack = findObject(w, "pageStack");
        return stack && QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000);
    }

    void signIn(QQmlEngine& e)
    {
        QObject* s = contr(e, "settingsContr");
        s->setProperty("isLogin", true);
        s->setProperty("isConfigs", true);
        QObject* code = s->property("currentCode").value<QObject*>();
        code->setProperty("code", "ABCD-1234");
        code->setProperty("status", 3);
        code->setProperty("remain", 90061);
        QObject* ip = s->property("ipInfo").value<QObject*>();
        ip->setProperty("ip", "127.0.0.1");
        ip->setProperty("country", "Localland");
        ip->setProperty("countryCode", "DE");
        ip->setProperty("state", 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(":/translations/zentrava_en.qm"));
        QCoreApplication::installTranslator(&m_translator);
        registerQmlSingletons();
        qmlRegisterType(QUrl::fromLocalFile(standin("CodeInfo.qml")), "RORAzo", 1, 0, "CodeInfo");
        qmlRegisterType(QUrl::fromLocalFile(standin("IpInfo.qml")), "RORAzo", 1, 0, "IpInfo");
        qmlRegisterType(QUrl::fromLocalFile(standin("ConnectionController.qml")), "RORAzo", 1, 0, "ConnectionController");
        qmlRegisterType(QUrl::fromLocalFile(standin("ServersController.qml")), "RORAzo", 1, 0, "ServersController");
        m_appCoreType = qmlRegisterSingletonType(QUrl::fromLocalFile(standin("AppCoreStandin.qml")), "RORAzo", 1, 0, "AppCore");
        m_settingsType = qmlRegisterSingletonType(QUrl::fromLocalFile(standin("AppSettingsStandin.qml")), "RORAzo", 1, 0, "AppSettings");
    }

    void init() { m_guard = new QmlWarningGuard; }
    void cleanup()
    {
        const QStringList w = m_guard->warnings();
        delete m_guard;
        m_guard = nullptr;
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    void onboardingLeadsToActivate_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skip on first slide") << true;
        QTest::newRow("start on last slide") << false;
    }

    void onboardingLeadsToActivate()
    {
        QFETCH(bool, skip);
        QQmlApplicationEngine engine;
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QCOMPARE(appCore(engine)->property("initCalls").toInt(), 1);
        QCOMPARE(w->size(), QSize(291, 476));
        QVERIFY(findItem(w, "main_LoadingPage"));
        if (!skip)
            savePage(w, "loading");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Onboarding"), 5000);
        QVERIFY(settle(w));
        QTRY_COMPARE(textOf(w, "contentText"), QString("Secure connection"));
        QCOMPARE(textOf(w, "infoText"), QString("We do not store or share your online history with anyone"));
        QCOMPARE(findItem(w, "leftButton")->property("text").toString(), QString("Skip"));
        QCOMPARE(findItem(w, "rightButton")->property("text").toString(), QString("Next"));
        if (skip) {
            QVERIFY(clickItem(findItem(w, "leftButton")));
        } else {
            savePage(w, "onboarding-1");
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Blocked content is fully available"));
            QCOMPARE(findItem(w, "leftButton")->property("text").toString(), QString("Back"));
            QVERIFY(clickItem(findItem(w, "leftButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Secure connection"));
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Blocked content is fully available"));
            QVERIFY(clickItem(findItem(w, "rightButton")));
            QTRY_COMPARE(textOf(w, "contentText"), QString("Fast internet connection"));
            QCOMPARE(findItem(w, "rightButton")->property("text").toString(), QString("Start"));
            savePage(w, "onboarding-3");
            QVERIFY(clickItem(findItem(w, "rightButton")));
        }
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QTRY_VERIFY(!findItem(w, "main_Onboarding"));
        QCOMPARE(findItem(w, "bigButton")->property("text").toString(), QString("Activate"));
        QCOMPARE(textOf(w, "remainLine"), QString("activation code is not entered"));
        QVERIFY(settle(w));
        if (!skip)
            savePage(w, "activate");
    }

    // The big button follows the connection: Connect, Cancel while connecting, Disconnect.
    void connectPageFollowsTheConnection()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QVERIFY(settle(w));
        QCOMPARE(textOf(w, "selectedServerValue"), QString("Optimal"));
        QCOMPARE(textOf(w, "ipLine"), QString("Localland: 127.0.0.1"));
        QCOMPARE(textOf(w, "contentText"), QString("Just connect to uncensored and secure internet"));
        QQuickItem* button = findItem(w, "bigButton");
        QCOMPARE(button->property("text").toString(), QString("Connect"));
        QCOMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        savePage(w, "connect-disconnected");

        QObject* cc = contr(engine, "connectContr");
        cc->setProperty("secondsFromStart", 90061);  // more than a day
        QVERIFY(clickItem(button));
        QTRY_COMPARE(button->property("text").toString(), QString::fromUtf8("Canсel"));
        QCOMPARE(textOf(w, "contentText"), QString("Create a secure connection to the VPN server"));
        // Connecting on "Optimal" draws a new optimal server first.
        QCOMPARE(contr(engine, "servContr")->property("picks").toInt(), 1);
        QCOMPARE(textOf(w, "selectedServerValue"), QString("Optimal"));
        savePage(w, "connect-connecting");
        QTRY_COMPARE(button->property("text").toString(), QString("Disconnect"));
        QCOMPARE(textOf(w, "contentText"), QString("Your connection is completely anonymous and secure"));
        QTRY_VERIFY(textOf(w, "connectedTime").startsWith("25:01:0"));
        QVERIFY(findItem(w, "ipFlag"));
        savePage(w, "connect-connected");

        QVERIFY(clickItem(button));
        QTRY_COMPARE(button->property("text").toString(), QString("Connect"));
        QTRY_COMPARE(textOf(w, "connectedTime"), QString("VPN not connected"));
        QCOMPARE(cc->property("connectCalls").toInt(), 1);
    }

    void blockedButtonDoesNothing()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        contr(engine, "servContr")->setProperty("isServers", false);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_LoadingPage"));
        contr(engine, "servContr")->setProperty("isServers", true);
        contr(engine, "settingsContr")->setProperty("isConfigs", false);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QVERIFY(settle(w));
        QQuickItem* button = findItem(w, "bigButton");
        QVERIFY(button->property("blocked").toBool());
        QCOMPARE(button->property("borderWidth").toInt(), 2);
        QVERIFY(clickItem(button));
        QTest::qWait(100);
        QCOMPARE(contr(engine, "connectContr")->property("connectCalls").toInt(), 0);
    }

    // Signed in, but the server list never comes: the loading page gives up with an error window.
    void loadingPageWaitIsBounded()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        contr(engine, "settingsContr")->setProperty("isConfigs", false);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QObject* loading = findObject(w, "main_LoadingPage");
        QVERIFY(loading);
        loading->setProperty("maxWait", 500);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QWindow* error = nullptr;
        for (QWindow* tl : QGuiApplication::topLevelWindows())
            if (tl->objectName() == "windowError" && tl->isVisible())
                error = tl;
        QVERIFY(error);
        QVERIFY(findItem(w, "bigButton")->property("blocked").toBool());
        QVERIFY(clickItem(findItem(error, "errorYes")));
        QTRY_VERIFY(!error->isVisible());
    }

    void passwordDialog_data()
    {
        QTest::addColumn<bool>("cancelWaiting");
        QTest::newRow("answer awaited") << false;
        QTest::newRow("progress cancelled") << true;
    }

    // PPTP without a stored password asks for one; a cancelled request never connects later.
    void passwordDialog()
    {
        QFETCH(bool, cancelWaiting);
        QQmlApplicationEngine engine;
        signIn(engine);
        QObject* cc = contr(engine, "connectContr");
        cc->setProperty("currentConType", 16);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QVERIFY(settle(w));
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_VERIFY(findItem(w, "dialogField"));
        QCOMPARE(textOf(w, "dialogTitle"), QString("Password for L2TP/PPTP"));
        QCOMPARE(textOf(w, "dialogComment"), QString("Create password for L2TP/PPTP connection"));
        QCOMPARE(cc->property("connectCalls").toInt(), 0);
        QQuickItem* field = findItem(w, "dialogField");
        typeInto(field, "secret_1");
        QCOMPARE(field->property("text").toString(), QString("secret_1"));
        QTRY_VERIFY(findItem(w, "dialogAccept"));
        QTest::qWait(200);
        savePage(w, "connect-password");
        QVERIFY(clickItem(findItem(w, "dialogAccept")));
        QObject* sc = contr(engine, "settingsContr");
        QCOMPARE(sc->property("lastRpwd").toString(), QString("secret_1"));
        QTRY_VERIFY(findItem(w, "progressCancel"));
        if (cancelWaiting) {
            QTest::qWait(200);
            QVERIFY(clickItem(findItem(w, "progressCancel")));
            QTRY_VERIFY(!findItem(w, "progressCancel"));
        }
        QMetaObject::invokeMethod(sc, "rpwdChanged", Q_ARG(bool, true));
        QTest::qWait(100);
        QCOMPARE(cc->property("connectCalls").toInt(), cancelWaiting ? 0 : 1);
    }

    void errorWindows()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QQmlComponent fake(&engine);
        fake.setData("import QtQuick 2.15; QtObject { signal errorOccurred(string err) }", QUrl("qrc:/fakeconnection.qml"));
        QObject* connection = fake.create();
        QVERIFY(connection);
        QObject* cc = contr(engine, "connectContr");
        cc->setProperty("connection", QVariant::fromValue(connection));
        auto visibleErrors = [] {
            QList<QWindow*> found;
            for (QWindow* tl : QGuiApplication::topLevelWindows())
                if (tl->objectName() == "windowError" && tl->isVisible())
                    found << tl;
            return found;
        };
        QMetaObject::invokeMethod(connection, "errorOccurred", Q_ARG(QString, "720"));
        QTest::qWait(100);
        QVERIFY(visibleErrors().isEmpty());
        QMetaObject::invokeMethod(connection, "errorOccurred", Q_ARG(QString, "619"));
        QTRY_COMPARE(visibleErrors().size(), 1);
        QMetaObject::invokeMethod(connection, "errorOccurred", Q_ARG(QString, "628"));
        QTRY_COMPARE(visibleErrors().size(), 1);
        QWindow* error = visibleErrors().first();
        QVERIFY(QTest::qWaitForWindowExposed(error));
        QVERIFY(textOf(error, "errorText").contains("L2TP/PPTP may not work with NAT technology."));
        if (auto qw = qobject_cast<QQuickWindow*>(error)) {
            const QString dir = QDir(binDir()).absoluteFilePath("../ui-pages");
            QDir().mkpath(dir);
            qw->grabWindow().save(QDir(dir).filePath("error-628.png"));
        }
        QVERIFY(clickItem(findItem(error, "errorYes")));
        QTRY_VERIFY(!error->isVisible());
        QCOMPARE(cc->property("currentConType").toInt(), 1);
        QCOMPARE(settings(engine)->property("storedType").toInt(), 1);
        delete connection;
    }

    void statusHeaderLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("remain");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day and hour") << 3 << 90061 << "Remain 1 day and 1 hour";
        QTest::newRow("days only") << 3 << 2 * 86400 + 59 << "Remain 2 days";
        QTest::newRow("hours only") << 3 << 7200 << "Remain 2 hours";
        QTest::newRow("under an hour") << 3 << 3599 << "Remain 59 minutes";
        QTest::newRow("under a minute") << 3 << 30 << "Remain 1 minute";
        QTest::newRow("nothing left") << 3 << 0 << "";
        QTest::newRow("expired") << 2 << 0 << "expired";
        QTest::newRow("no code") << 0 << 0 << "activation code is not entered";
        QTest::newRow("not activated") << 1 << 500 << "not activated";
    }

    void statusHeaderLines()
    {
        QFETCH(int, status);
        QFETCH(int, remain);
        QFETCH(QString, expected);
        QQmlApplicationEngine engine;
        signIn(engine);
        QObject* code = contr(engine, "settingsContr")->property("currentCode").value<QObject*>();
        QObject* ip = contr(engine, "settingsContr")->property("ipInfo").value<QObject*>();
        ip->setProperty("country", "");
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        code->setProperty("remain", remain);
        code->setProperty("status", status);
        QCOMPARE(textOf(w, "remainLine"), expected);
        // Available address with no country yet.
        QCOMPARE(textOf(w, "ipLine"), QString("Check in progress...: 127.0.0.1"));
    }

    void expiredCodeDialog()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QObject* code = contr(engine, "settingsContr")->property("currentCode").value<QObject*>();
        code->setProperty("status", 2);
        QTRY_VERIFY(findItem(w, "dialogYes"));
        QCOMPARE(textOf(w, "dialogTitle"), QString("Code ABCD-1234 is expired"));
        QCOMPARE(textOf(w, "dialogComment"), QString("Code is expired, renew it or buy new one"));
        QVERIFY(!findItem(w, "dialogNo"));
        QTest::qWait(200);
        QVERIFY(clickItem(findItem(w, "dialogYes")));
        QTRY_VERIFY(!findItem(w, "dialogYes"));
        // Shown again each time the status becomes Expired anew.
        code->setProperty("status", 3);
        code->setProperty("status", 2);
        QTRY_VERIFY(findItem(w, "dialogYes"));
    }

    // The parameters drawer: counters converted from units of 100000 bytes to megabytes.
    void parametersDrawer()
    {
        QQmlApplicationEngine engine;
        signIn(engine);
        QQuickWindow* w = load(engine);
        QVERIFY(w);
        QTRY_VERIFY(findItem(w, "main_Connect"));
        QVERIFY(settle(w));
        QVERIFY(clickItem(findItem(w, "infoButton")));
        QTRY_VERIFY(findItem(w, "paramsNotConnected"));
        QObject* cc = contr(engine, "connectContr");
        cc->setProperty("status", 2);
        QTRY_VERIFY(findItem(w, "paramsGrid"));
        QCOMPARE(textOf(w, "param_3"), QString("Unknown"));
        QCOMPARE(textOf(w, "param_4"), QString("Unknown"));
        QCOMPARE(textOf(w, "param_1"), QString("Localland"));
        cc->setProperty("bytesInOut", QVariantList{15.0, 25.0});
        QCOMPARE(textOf(w, "param_3"), QString("1.5 mb"));
        QCOMPARE(textOf(w, "param_4"), QString("2.5 mb"));
        QCOMPARE(textOf(w, "param_5"), QString("127.0.0.1"));
        QTest::qWait(400);
        savePage(w, "connect-parameters");
        QObject* ip = contr(engine, "settingsContr")->property("ipInfo").value<QObject*>();
        ip->setProperty("state", 0);
        QCOMPARE(textOf(w, "param_5"), QString("not available"));
        QCOMPARE(findObject(w, "param_5", true)->property("color").value<QColor>(), QColor("#FEC4D4"));
    }
};

QTEST_MAIN(TstUiPages)
#include "tst_ui_pages.moc"

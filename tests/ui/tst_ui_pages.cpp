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
};

QTEST_MAIN(TstUiPages)
#include "tst_ui_pages.moc"

#include "application/appcore.h"
#include "core/logswriter.h"
#include "loopbackservice.h"
#include "application/qmltypes.h"
#include "core/settingscipher.h"
#include "testenv.h"
#include "application/winappcore.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The QML side of start-up: the module's singletons, main.qml calling AppCore.init(), the crash window.
class TestQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void initTestCase()
    {
        registerQmlTypes();
        // As main does: the QML singletons of the pages (Notifier, FontHelper, Constants).
        registerQmlPageTypes();
        QVERIFY(SettingsCipher::initCrypto());
    }
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        zvtest::keepServiceOnLoopback();
    }
    void cleanup() { m_dir.reset(); }

    void mainWindowCallsInit()
    {
        WinAppCore core;
        QSignalSpy loading(&core, &AppCore::loadingStateChanged);
        QQmlApplicationEngine engine;
        registerImageProviders(&engine);
        engine.load(QUrl("qrc:/qml/main.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Zentrava VPN"));
        QCOMPARE(window->size(), QSize(291, 476));
        QCOMPARE(loading.count(), 1);
    }

    void singletonsAreTheProgramsObjects()
    {
        WinAppCore core;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport RORAzo 1.0\nQtObject {\n"
                          "property var core: AppCore\nproperty var settings: AppSettings\n"
                          "property var logs: LogsWriter\nproperty int never: AppSettings.KSNever\n}",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("core").value<QObject*>(), &core);
        QCOMPARE(object->property("settings").value<QObject*>(), AppSettings::instance());
        QCOMPARE(object->property("logs").value<QObject*>(), LogsWriter::instance());
        QCOMPARE(object->property("never").toInt(), int(AppSettings::KSNever));
        QCOMPARE(QQmlEngine::objectOwnership(&core), QQmlEngine::CppOwnership);
    }

    void crashWindowShowsCodeAndAddress()
    {
        QQmlApplicationEngine engine;
        engine.rootContext()->setContextProperties({{"errCode", "c0000005"}, {"errAdr", "7ff6a1b2"}});
        engine.load(QUrl("qrc:/qml/CrashWindow.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        QObject* dialog = engine.rootObjects().first();
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("Error Code: c0000005 Error Address: 7ff6a1b2"));
        QSignalSpy quit(&engine, &QQmlEngine::quit);
        QMetaObject::invokeMethod(dialog, "accepted");
        QCOMPARE(quit.count(), 1);
    }
};

QTEST_MAIN(TestQml)
#include "tst_application_qml.moc"

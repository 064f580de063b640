#include "application/appcore.h"
#include "core/appsettings.h"
#include "fakebackend.h"
#include "application/qmltypes.h"
#include "recordingcore.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "testenv.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kDemoCode = QStringLiteral("202600001234");

using zvtest::RecordingCore;

} // namespace

// The whole AppCore graph against the in-process fake backend: what the controllers ask of each
// other once AppCore has tied them together.
class TestCoreWiring : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<zvtest::FakeBackend> m_backend;

    QStringList pathsSeen() const
    {
        QStringList paths;
        for (const auto& r : m_backend->requests())
            paths << r.path;
        return paths;
    }

private slots:
    void initTestCase()
    {
        registerQmlTypes();
        QVERIFY(SettingsCipher::initCrypto());
    }

    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        m_backend = std::make_unique<zvtest::FakeBackend>();
        QVERIFY(m_backend->start());
        AppSettings* settings = AppSettings::instance();
        settings->setBackendBaseAddress(m_backend->baseAddress());
        settings->setInTunnelAddress(m_backend->baseAddress());
    }

    void cleanup()
    {
        m_backend.reset();
        m_dir.reset();
    }

    void accountControllerIsPartOfTheGraph()
    {
        RecordingCore core;
        SettingsController* account = core.settingsContr();
        QVERIFY(account);
        QCOMPARE(account->parent(), &core);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport RORAzo 1.0\nQtObject {\n"
                          "property var account: AppCore.settingsContr\n"
                          "property var catalogue: AppCore.servContr\n"
                          "property int optimal: ServersController.Optimal\n"
                          "property int checking: IpInfo.Checking\n"
                          "property int activated: CodeInfo.Activated\n"
                          "property var proxyProbe: TestProxyServer {}\n"
                          "property var named: RequestManager.requests\n}",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("account").value<QObject*>(), account);
        QCOMPARE(object->property("catalogue").value<QObject*>(), core.servContr());
        QCOMPARE(object->property("optimal").toInt(), int(ServersController::Optimal));
        QCOMPARE(object->property("checking").toInt(), int(IpInfo::Checking));
        QCOMPARE(object->property("activated").toInt(), int(CodeInfo::Activated));
        QVERIFY(object->property("proxyProbe").value<QObject*>());
        QVERIFY(object->property("named").toMap().contains(QStringLiteral("get_pptp_pass")));
    }

    // A session signed in at the last run: the stored code is checked at start and the downloads
    // of a signed-in session go out at once.
    void storedCodeIsCheckedAtStart()
    {
        AppSettings::instance()->setCode(kDemoCode);
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);

        RecordingCore core;
        for (const char* path : {"/api/domains/windows_km1.conf", "/api/tariffs.php", "/api/chameleon.conf",
                                 "/api/myip.php", "/api/vpn_check_code.php", "/api/vpn_get_config.php",
                                 "/api/serverlist.php", "/api/pptp.php"})
            QTRY_VERIFY2_WITH_TIMEOUT(m_backend->countTo(QString::fromLatin1(path)) >= 1,
                                      qPrintable(QStringLiteral("no request to %1; seen: %2")
                                                     .arg(QString::fromLatin1(path), pathsSeen().join(' '))),
                                      10000);
        QCOMPARE(m_backend->requestsTo("/api/vpn_check_code.php").first().formValue("code"), kDemoCode);
        QTRY_COMPARE(core.settingsContr()->currentCode()->status(), CodeInfo::Activated);
        QVERIFY(core.settingsContr()->isLogin());
        QTRY_COMPARE(core.settingsContr()->ipInfo()->state(), IpInfo::Available);

        // The server list reaches the catalogue, which starts pinging it.
        ServersController* catalogue = core.servContr();
        QCOMPARE(catalogue->parent(), &core);
        QTRY_VERIFY(catalogue->isServers());
        QVERIFY(catalogue->idMap().size() > 0);
    }

    // Signing out through the account empties the catalogue again.
    void signOutEmptiesTheCatalogue()
    {
        AppSettings::instance()->setCode(kDemoCode);
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);
        RecordingCore core;
        QTRY_VERIFY(core.servContr()->isServers());
        core.settingsContr()->logout();
        QVERIFY(!core.servContr()->isServers());
        QVERIFY(!core.settingsContr()->isLogin());
    }

    // Signing in through the graph; the firewall decision then sees the sign-in and the address.
    void signInReachesTheFirewallDecision()
    {
        AppSettings::instance()->setKillSwitch(AppSettings::KSDuringAppLaunch);
        RecordingCore core;
        SettingsController* account = core.settingsContr();
        QTRY_COMPARE(account->ipInfo()->state(), IpInfo::Available);
        QVERIFY(!account->isLogin());
        QCOMPARE(m_backend->countTo("/api/vpn_check_code.php"), 0);

        core.scheduleFirewallReapply();
        QTRY_VERIFY(core.applies >= 1);
        QVERIFY(!core.last.killSwitchActive);

        QSignalSpy login(account, &SettingsController::isLoginChanged);
        account->sendCheckCodeRemain(kDemoCode);
        QTRY_COMPARE(login.count(), 1);
        QVERIFY(account->isLogin());
        QTRY_COMPARE(m_backend->countTo("/api/vpn_get_config.php"), 1);
        QTRY_COMPARE(m_backend->countTo("/api/serverlist.php"), 1);
        QCOMPARE(m_backend->requestsTo("/api/serverlist.php").first().queryValue("code"), kDemoCode);

        const int before = core.applies;
        core.scheduleFirewallReapply();
        QTRY_COMPARE(core.applies, before + 1);
        QVERIFY(core.last.killSwitchActive);
        QVERIFY(core.last.blockAll);
    }
};

QTEST_MAIN(TestCoreWiring)
#include "tst_application_wiring.moc"

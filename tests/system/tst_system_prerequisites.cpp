#include "application/appcore.h"
#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "loopbackservice.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/registry.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Expected writes are compared with the log as exact text, so the lower-case "services" here and
// the capital in the next key both matter.
const QString kServices = QStringLiteral("SYSTEM\\CurrentControlSet\\services\\");
const QString kRasManParameters = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\RasMan\\Parameters");
// The order counts: the expected writes are built from this list and compared in sequence.
const QStringList kAutostartServices = {"Dnscache", "Dhcp",     "IKEEXT",  "iphlpsvc", "lmhosts",
                                        "eaphost",  "netTcpPortSharing", "TapiSrv", "RasMan",   "MpsSvc"};

OsVersionInfo version(quint32 major, quint32 minor, quint16 servicePack)
{
    OsVersionInfo v;
    v.majorVersion = major;
    v.minorVersion = minor;
    v.servicePackMajor = servicePack;
    v.productVersion.clear();
    return v;
}

// The registry writes of this process in order, as "key@access|value=type".
QStringList registryWrites()
{
    QStringList writes;
    // A value write in the log does not name its key, so it is put under the key created or opened
    // last.
    QString key;
    for (const QString& call : sim::callLog()) {
        // For example "RegCreateKeyExW(K, 2)" gives "K@2", and a following "RegSetValueExW(Start,
        // 4)" adds "K@2|Start=4".
        if (call.startsWith("RegCreateKeyExW(") || call.startsWith("RegOpenKeyExW("))
            key = call.section('(', 1).section(", ", 0, 0) + "@" + call.section(", ", 1).chopped(1);
        else if (call.startsWith("RegSetValueExW("))
            writes << key + "|" + call.section('(', 1).section(',', 0, 0) + "=" + call.section(", ", 1).chopped(1);
    }
    return writes;
}

} // namespace

Q_DECLARE_METATYPE(winapi::OsVersionInfo)

class TestPrerequisites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }

    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
    }

    void cleanup()
    {
        // Waits for the autostart query before the working directory goes away.
        AppSettings::instance()->autostart();
        m_dir.reset();
    }

    void windows7WritesThemOnceBeforeTheRepairs()
    {
        sim::setOsVersion(version(6, 1, 1));
        // This value and the next start out different from what init() writes, so the checks below
        // show that existing values are overwritten.
        sim::setRegistryDword(kServices + "Dnscache", "Start", 4);
        sim::setRegistryDword(kRasManParameters, "ProhibitIpSec", 1);
        AppCore core;
        // Cleared after construction, so the list holds just the writes made by init().
        sim::clearCallLog();
        core.init();

        QStringList expected;
        // The 4 is the type REG_DWORD, not the value, which is checked to be 2 (automatic start)
        // further down. Access 2 is KEY_SET_VALUE; 102 in hex adds the 64-bit view flag.
        for (const QString& service : kAutostartServices)
            expected << kServices + service + "@2|Start=4";
        // The remote-access parameters through the 64-bit view.
        for (const char* name : {"AllowPPTPWeakCrypto", "AllowL2TPWeakCrypto", "ProhibitIpSec"})
            expected << kRasManParameters + "@102|" + name + "=4";
        QCOMPARE(registryWrites(), expected);

        for (const QString& service : kAutostartServices) {
            const sim::RegistryValue v = sim::registryValue(kServices + service, "Start");
            QCOMPARE(v.type, REG_DWORD);
            QCOMPARE(v.value().toUInt(), 2u);
        }
        for (const char* name : {"AllowPPTPWeakCrypto", "AllowL2TPWeakCrypto", "ProhibitIpSec"}) {
            const sim::RegistryValue v = sim::registryValue(kRasManParameters, name);
            QCOMPARE(v.type, REG_DWORD);
            QCOMPARE(v.value().toUInt(), 0u);
        }
        // Then the repairs: the code page and the running services.
        QVERIFY(zvtest::waitUntil([] { return !sim::toolRuns("chcp").isEmpty() && !sim::toolRuns("wmic").isEmpty(); },
                                  20000));
    }

    // IKEEXT is third in the list, so MpsSvc at its end and the RasMan values after it show that
    // writing went on.
    void failedWriteDoesNotStopTheOthers()
    {
        sim::setOsVersion(version(6, 1, 0));
        sim::failRegistryKey("RegCreateKeyExW", kServices + "IKEEXT", ERROR_ACCESS_DENIED, -1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write .*IKEEXT"));
        AppCore core;
        core.init();
        QVERIFY(!sim::registryValue(kServices + "IKEEXT", "Start").exists);
        QCOMPARE(sim::registryValue(kServices + "MpsSvc", "Start").value().toUInt(), 2u);
        QVERIFY(sim::registryValue(kRasManParameters, "ProhibitIpSec").exists);
    }

    // Windows 8 reports version 6.2, the first one above the 6.1 of Windows 7.
    void windows8AndLaterTouchNothing_data()
    {
        QTest::addColumn<OsVersionInfo>("os");
        QTest::newRow("8") << version(6, 2, 0);
        QTest::newRow("10") << version(10, 0, 0);
    }
    void windows8AndLaterTouchNothing()
    {
        QFETCH(OsVersionInfo, os);
        sim::setOsVersion(os);
        AppCore core;
        sim::clearCallLog();
        core.init();
        QVERIFY(registryWrites().isEmpty());
        QVERIFY(!sim::registryValue(kServices + "IKEEXT", "Start").exists);
        // Repairs would start some time after init(), so an immediate check would prove nothing.
        QTest::qWait(500);
        QVERIFY(sim::toolRuns("chcp").isEmpty());
        QVERIFY(sim::toolRuns("wmic").isEmpty());
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_MAIN(TestPrerequisites)
#include "tst_system_prerequisites.moc"

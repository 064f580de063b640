// The DNS client stub control end to end against the simulated service manager, registry and processes.
#include "core/appsettings.h"
#include "services/windnscachecontrol.h"
#include "testenv.h"
#include "waituntil.h"
#include "winapi/registry.h"
#include "winapi/scm.h"
#include "winapi/sim/control.h"

#include <QTimer>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

const QString kKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Dnscache");
const QString kDnscache = QStringLiteral("Dnscache");
const QString kProgramDir = QStringLiteral("C:/Program Files/Zentrava VPN");
const QString kStubImage = QStringLiteral("C:\\Program Files\\Zentrava VPN\\Zentrava-winsvcstub.exe");
const QString kOriginal = QStringLiteral("%SystemRoot%\\System32\\svchost.exe -k NetworkService -p");

QString imagePath() { return sim::registryValue(kKey, QStringLiteral("ImagePath")).value().toString(); }
quint32 serviceType() { return sim::registryValue(kKey, QStringLiteral("Type")).value().toUInt(); }
QString runningImage() { return sim::processInfo(sim::serviceInfo(kDnscache).processId).imagePath; }
QString storedOriginal() { return AppSettings::readSetting<QString>({}, QStringLiteral("winDnscacheOriginalPath"), {}); }

void leaveStubRunning()
{
    sim::stopService(kDnscache);
    sim::setRegistryString(kKey, QStringLiteral("ImagePath"), QLatin1Char('"') + kStubImage + QLatin1Char('"'), true);
    sim::setRegistryDword(kKey, QStringLiteral("Type"), 16);
    sim::startService(kDnscache);
}

bool waitForMode(const WinDnsCacheControl& control, WinDnsCacheControl::DnscacheMode mode)
{
    return zvtest::waitUntil([&] { return control.mode() == mode; }, 20000);
}

} // namespace

class TestDnsCache : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        sim::setRegistryString(kKey, QStringLiteral("ImagePath"), kOriginal, true);
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    void stubRoundTrip()
    {
        WinDnsCacheControl control(kProgramDir);
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        const quint32 normalHost = sim::serviceInfo(kDnscache).processId;

        control.enableStub();
        QVERIFY(waitForMode(control, WinDnsCacheControl::Stubbed));
        // The stub runs as the service, in a process of its own...
        QCOMPARE(runningImage(), kStubImage);
        QVERIFY(sim::serviceInfo(kDnscache).processId != normalHost);
        QCOMPARE(sim::processInfo(sim::serviceInfo(kDnscache).processId).services, QStringList{kDnscache});
        // ...and the registry is back to the original, so the system's next start runs the normal service.
        QCOMPARE(imagePath(), kOriginal);
        QCOMPARE(serviceType(), 32u);
        QCOMPARE(storedOriginal(), kOriginal);
        // The other NetworkService services went down with the host it shared.
        QCOMPARE(sim::terminatedProcesses().size(), 1);
        QCOMPARE(sim::terminatedProcesses().first().processId, normalHost);

        const int terminatedBefore = sim::terminatedProcesses().size();
        control.enableStub(); // wanted already: nothing
        QTest::qWait(100);
        QCOMPARE(sim::terminatedProcesses().size(), terminatedBefore);

        control.restore();
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        QVERIFY(runningImage().endsWith(QLatin1String("\\svchost.exe")));
        QVERIFY(zvtest::waitUntil([] { return sim::serviceInfo(kDnscache).state == SERVICE_RUNNING; }, 20000));
        QCOMPARE(sim::terminatedProcesses().last().imagePath, kStubImage);
        QCOMPARE(imagePath(), kOriginal);
    }

    void unexpectedConfigIsLeftAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint32>("type");
        QTest::newRow("own-process type") << kOriginal << 16u;
        QTest::newRow("other image") << "C:\\other\\svchost.exe -k NetworkService" << 32u;
        QTest::newRow("other letter case") << "%systemroot%\\System32\\svchost.exe -k NetworkService -p" << 32u;
    }
    void unexpectedConfigIsLeftAlone()
    {
        QFETCH(QString, path);
        QFETCH(quint32, type);
        sim::setRegistryString(kKey, QStringLiteral("ImagePath"), path, true);
        sim::setRegistryDword(kKey, QStringLiteral("Type"), type);
        WinDnsCacheControl control(kProgramDir);
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Can't stop Dnscache; original image path/type is not an expected value:"));
        control.enableStub();
        QCOMPARE(imagePath(), path);
        QCOMPARE(serviceType(), type);
        QVERIFY(sim::terminatedProcesses().isEmpty());
        QVERIFY(storedOriginal().isEmpty());
    }

    void refusedRestartEndsOneHost()
    {
        WinDnsCacheControl control(kProgramDir);
        control.enableStub();
        QVERIFY(waitForMode(control, WinDnsCacheControl::Stubbed));
        // A NetworkService host the restored service cannot join.
        sim::startService(QStringLiteral("NlaSvc"));
        const quint32 host = sim::serviceInfo(QStringLiteral("NlaSvc")).processId;
        sim::refuseServiceStart(kDnscache, ERROR_DIFFERENT_SERVICE_ACCOUNT, 1);
        const int before = sim::terminatedProcesses().size();
        control.restore();
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        const QList<sim::ProcessInfo> ended = sim::terminatedProcesses().mid(before);
        QCOMPARE(ended.size(), 2); // the stub, then the host
        QCOMPARE(ended.at(1).processId, host);
    }

    void endlessRefusalIsBounded()
    {
        WinDnsCacheControl control(kProgramDir);
        control.enableStub();
        QVERIFY(waitForMode(control, WinDnsCacheControl::Stubbed));
        // The system brings an ended NetworkService host back at once, and the start is always refused.
        QTimer recovery;
        connect(&recovery, &QTimer::timeout, [] {
            if (sim::serviceInfo(QStringLiteral("NlaSvc")).state == SERVICE_STOPPED)
                sim::startService(QStringLiteral("NlaSvc"));
        });
        recovery.start(20);
        sim::refuseServiceStart(kDnscache, ERROR_DIFFERENT_SERVICE_ACCOUNT, -1);
        const int before = sim::terminatedProcesses().size();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Dnscache start was refused .* giving up"));
        const auto starts = [] { return sim::callLog().filter(QStringLiteral("StartServiceW")).size(); };
        sim::clearCallLog();
        control.restore();
        // Each refused start ends a host or waits for the retry; the one after the bound gives up.
        // A loaded machine is slow to get there, so wait for the starts rather than for a time.
        QVERIFY(zvtest::waitUntil([&] { return starts() > WinDnsCacheControl::maxStartRefusals; }, 30000));
        QTest::qWait(300);
        const int hostsEnded = sim::terminatedProcesses().size() - before - 1; // the stub first
        QVERIFY2(hostsEnded >= 1 && hostsEnded <= WinDnsCacheControl::maxStartRefusals, qPrintable(QString::number(hostsEnded)));
        QCOMPARE(sim::serviceInfo(kDnscache).state, SERVICE_STOPPED);
        // Given up: no more starts, no more ended hosts.
        const int startsWhenGivenUp = starts();
        QCOMPARE(startsWhenGivenUp, WinDnsCacheControl::maxStartRefusals + 1);
        QTest::qWait(WinDnsCacheControl::retryIntervalMs + 300);
        QCOMPARE(sim::terminatedProcesses().size() - before - 1, hostsEnded);
        QCOMPARE(starts(), startsWhenGivenUp);
    }

    // Destroyed while it waits for the service to stop: the wait's end must not reach a state
    // that is already gone.
    void destroyedWhileWaiting()
    {
        {
            WinDnsCacheControl control(kProgramDir);
            QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
            control.enableStub();
        }
        QTest::qWait(200);
    }

    void editedSettingsCannotChooseTheImage()
    {
        // The stub from an earlier run serves, and someone put another program in the settings file.
        AppSettings::writeSetting({}, QStringLiteral("winDnscacheOriginalPath"), QStringLiteral("C:\\evil.exe -k x"));
        leaveStubRunning();
        const QString stubValue = QLatin1Char('"') + kStubImage + QLatin1Char('"');

        QTest::ignoreMessage(QtWarningMsg, "Cannot restore Dnscache image path - original value is not known");
        WinDnsCacheControl control(kProgramDir);
        QVERIFY(waitForMode(control, WinDnsCacheControl::Stubbed));
        QTest::qWait(200);
        QCOMPARE(imagePath(), stubValue);
        // Restarting would only bring the stub back: it is left serving, not ended over and over.
        QVERIFY(sim::terminatedProcesses().isEmpty());
        QCOMPARE(runningImage(), kStubImage);
    }

    void stubFromEarlierRunIsUndone()
    {
        // An earlier run left the stub serving, and the registry pointing at it.
        AppSettings::writeSetting({}, QStringLiteral("winDnscacheOriginalPath"), kOriginal);
        leaveStubRunning();

        WinDnsCacheControl control(kProgramDir);
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        QCOMPARE(imagePath(), kOriginal);
        QCOMPARE(serviceType(), 32u);
        QVERIFY(runningImage().endsWith(QLatin1String("\\svchost.exe")));
    }

    void percentInTheProgramPathIsRefused()
    {
        WinDnsCacheControl control(QStringLiteral("C:/Users/%USERNAME%/vpn"));
        QVERIFY(waitForMode(control, WinDnsCacheControl::Normal));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can't stub Dnscache; the stub path"));
        control.enableStub();
        QCOMPARE(imagePath(), kOriginal);
        QVERIFY(sim::terminatedProcesses().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDnsCache)
#include "tst_services_dnscache.moc"

/*
 * Checks that application state goes through an ini file and comes back in a new object, and that
 * log lines reach both memory and Logs.txt. The state tests let one object go and build another,
 * or open the same ini file beside it. The log tests share one process-wide LogsWriter, so init()
 * empties its two in-memory logs before a test function runs. Signal spies are created after that
 * emptying, so their counts start at zero.
 */
#include "core/appdata.h"
#include "core/appsettings.h"
#include "core/appstate.h"
#include "core/logswriter.h"
#include "testenv.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Application state, application data and the application log.
class TestState : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        // The log instance outlives a test function, so leftover lines would upset the exact
        // counts below, such as trimming at the 250th line.
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        LogsWriter::instance()->clearLogs();
        LogsWriter::instance()->clearOpenVPNLogs();
    }
    // Released here and not left to the next init(): assigning there would build the new directory
    // before the old one is destroyed.
    void cleanup() { m_dir.reset(); }

    // The key normally holds a number (2 for Installed, see the next test). Text that is no number
    // must read as NotInstalled, not as some other state.
    void damagedExtensionStateReadsAsDefault()
    {
        {
            // The inner scope matters: QSettings writes its pending changes when destroyed, so the
            // bad value is on disk before AppState looks for it.
            QSettings file("Zentrava", QSettings::IniFormat);
            file.setValue("netExtensionState", "garbled");
        }
        QCOMPARE(AppState().netExtensionState(), AppState::NotInstalled);
    }

    void defaultsAndPersistence()
    {
        {
            // The first object sees an empty store, so these are the defaults. It is gone at the
            // closing brace, and what the second object returns must come from the file.
            AppState state;
            QCOMPARE(state.originalGatewayIp(), QString());
            QCOMPARE(state.originalMtu(), 0u);
            QCOMPARE(state.tapAdapterMissing(), false);
            QCOMPARE(state.splitTunnelSupportErrors(), QStringList());
            QCOMPARE(state.vpnEnabled(), false);
            QCOMPARE(state.netExtensionState(), AppState::NotInstalled);
            state.setOriginalGatewayIp("192.168.1.1");
            state.setOriginalInterface("1234");
            state.setOriginalInterfaceIp("192.168.1.20");
            state.setOriginalInterfaceNetPrefix(24);
            state.setOriginalMtu(1500);
            state.setOriginalInterfaceIp6("fe80::1");
            state.setOriginalGatewayIp6("fe80::fe");
            state.setOriginalMtu6(1280);
            state.setTapAdapterMissing(true);
            state.setNetExtensionState(AppState::Installed);
            state.setVpnEnabled(true);
        }
        AppState restarted; // a new run reads the file
        QCOMPARE(restarted.originalGatewayIp(), QStringLiteral("192.168.1.1"));
        QCOMPARE(restarted.originalInterface(), QStringLiteral("1234"));
        QCOMPARE(restarted.originalInterfaceIp(), QStringLiteral("192.168.1.20"));
        QCOMPARE(restarted.originalInterfaceNetPrefix(), 24u);
        QCOMPARE(restarted.originalMtu(), 1500u);
        QCOMPARE(restarted.originalInterfaceIp6(), QStringLiteral("fe80::1"));
        QCOMPARE(restarted.originalGatewayIp6(), QStringLiteral("fe80::fe"));
        QCOMPARE(restarted.originalMtu6(), 1280u);
        QCOMPARE(restarted.tapAdapterMissing(), true);
        QCOMPARE(restarted.netExtensionState(), AppState::Installed);
        // Set to true above, yet false here: this flag lives for one run and is not restored,
        // unlike the other values.
        QCOMPARE(restarted.vpnEnabled(), false);

        QSettings file("Zentrava", QSettings::IniFormat);
        QCOMPARE(file.value("originalNetwork/originalMtu").toInt(), 1500);
        // The enum is stored as its number, so renumbering its values would change the meaning of
        // files already written.
        QCOMPARE(file.value("netExtensionState").toInt(), 2);
        // Written behind the back of an object that already exists. The getter must still return
        // it, so the value cannot be a snapshot taken in the constructor.
        file.setValue("tunnelDevice/tunnelDeviceLocalAddress", "10.8.0.6");
        file.sync();
        QCOMPARE(restarted.tunnelDeviceLocalAddress(), QStringLiteral("10.8.0.6"));
    }

    void settersSignalOnlyOnChange()
    {
        AppState state;
        AppData data;
        QSignalSpy mtu(&state, &AppState::originalMtuChanged);
        QSignalSpy errors(&state, &AppState::splitTunnelSupportErrorsChanged);
        QSignalSpy vpn(&state, &AppState::vpnEnabledChanged);
        QSignalSpy ext(&state, &AppState::netExtensionStateChanged);
        QSignalSpy dns(&data, &AppData::winDnscacheOriginalPathChanged);

        // Both values equal the defaults, so the setters must neither signal nor create the file.
        state.setOriginalMtu(0);
        state.setNetExtensionState(AppState::NotInstalled);
        QVERIFY(!QFile::exists(m_dir->filePath("Zentrava"))); // nothing written for a value already there

        const QStringList list{"driver missing", "service disabled"};
        // The first pass changes the values and the second repeats them, so two calls per setter
        // must give one signal.
        for (int i = 0; i < 2; ++i) {
            state.setOriginalMtu(1400);
            state.setSplitTunnelSupportErrors(list);
            state.setVpnEnabled(true);
            state.setNetExtensionState(AppState::Unknown);
            data.setWinDnscacheOriginalPath("%SystemRoot%\\system32\\svchost.exe -k NetworkService");
        }
        QCOMPARE(mtu.count(), 1);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(vpn.count(), 1);
        QCOMPARE(ext.count(), 1);
        QCOMPARE(dns.count(), 1);
        QCOMPARE(state.splitTunnelSupportErrors(), list);
        // The text comes back with %SystemRoot% still in it: storing and reading must not expand
        // the variable.
        QCOMPARE(data.winDnscacheOriginalPath(), QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k NetworkService"));

        state.setSplitTunnelSupportErrors({"one"}); // shorter list: no stale element left behind
        QCOMPARE(state.splitTunnelSupportErrors(), QStringList{"one"});
        // One signal came from the two-element list in the loop and one from this shorter list.
        QCOMPARE(errors.count(), 2);
    }

    void appLogLinesAndFile()
    {
        LogsWriter* log = LogsWriter::instance();
        QSignalSpy saved(log, &LogsWriter::savedLogsChanged);
        const QDateTime before = QDateTime::currentDateTime();
        LogsWriter::writeLog("Application version 2.5 started. Build number 1");
        // An application log line signals at once, whereas the OpenVPN log waits for ten lines.
        QCOMPARE(saved.count(), 1);
        const QString line = log->savedLogs();
        // Line breaks stand between lines in memory and not after the last one, so a single line
        // has none.
        QVERIFY(!line.contains('\n'));
        QRegularExpression re("^(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d) => Application version 2.5 started. Build number 1$");
        const auto m = re.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QDateTime stamp = QDateTime::fromString(m.captured(1), "dd.MM.yyyy hh:mm:ss");
        // The stamp keeps whole seconds, so it can lie slightly before the time taken above. The
        // absolute difference allows for that and for a slow run.
        QVERIFY(qAbs(stamp.secsTo(before)) <= 2);

        LogsWriter::writeLog("Prüfung: zweite Zeile"); // the local 8-bit encoding (Windows-1252) in the file
        QFile file("Logs.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is opened without text translation, so the two written bytes of a line end are
        // visible. In memory the separator is a plain \n.
        QCOMPARE(bytes.count("\r\n"), 2);
        QVERIFY(bytes.endsWith("\r\n"));
        // The literal is split because a hex escape takes every hex digit that follows: "\xfcf"
        // would swallow the f of "fung". The ü must be the single byte FC, where UTF-8 would give
        // two.
        QVERIFY(bytes.contains("Pr\xfc" "fung: zweite Zeile\r\n"));
    }

    void appLogTrimsButFileKeepsAll()
    {
        LogsWriter* log = LogsWriter::instance();
        for (int i = 1; i <= 249; ++i)
            LogsWriter::writeLog(QString("line %1").arg(i));
        // One line below the limit nothing is dropped yet.
        QCOMPARE(log->savedLogs().split('\n').size(), 249);
        // Reaching 250 lines cuts the log to the newest 100, so the first one kept is 250 - 100 +
        // 1 = 151. Trimming in blocks this way leaves room for 149 more lines before the next cut.
        LogsWriter::writeLog("line 250");
        const QStringList lines = log->savedLogs().split('\n');
        QCOMPARE(lines.size(), 100);
        QVERIFY(lines.first().endsWith("=> line 151"));
        QVERIFY(lines.last().endsWith("=> line 250"));
        QFile file("Logs.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The cut applies to memory alone; the file still holds the whole run.
        QCOMPARE(file.readAll().count("\r\n"), 250);
    }

    void unwritableFileKeepsTheLine()
    {
        QVERIFY(QDir().mkdir("Logs.txt")); // a directory: the file cannot be opened
        QSignalSpy saved(LogsWriter::instance(), &LogsWriter::savedLogsChanged);
        LogsWriter::writeLog("kept in memory");
        // The signal stands for a line written to the file, so a failed open gives none, although
        // the line is kept in memory.
        QCOMPARE(saved.count(), 0);
        QVERIFY(LogsWriter::instance()->savedLogs().endsWith("=> kept in memory"));
    }

    void openvpnLogSignalsEveryTenthLineAndTrims()
    {
        LogsWriter* log = LogsWriter::instance();
        QSignalSpy changed(log, &LogsWriter::openvpnLogsChanged);
        for (int i = 1; i <= 9; ++i)
            LogsWriter::writeLog(QString("ovpn %1").arg(i), LogsWriter::OpenVpnLog);
        // Nine lines stay below the signal step of ten, and the tenth gives the first signal.
        QCOMPARE(changed.count(), 0);
        LogsWriter::writeLog("ovpn 10", LogsWriter::OpenVpnLog);
        QCOMPARE(changed.count(), 1);
        for (int i = 11; i <= 250; ++i)
            LogsWriter::writeLog(QString("ovpn %1").arg(i), LogsWriter::OpenVpnLog);
        const QStringList lines = log->openvpnLogs().split('\n');
        QCOMPARE(lines.size(), 100);
        // The same cut as in the application log, from 250 lines to 151..250, but these lines
        // carry no time stamp.
        QCOMPARE(lines.first(), QStringLiteral("ovpn 151"));
        QVERIFY(log->savedLogs().isEmpty()); // the application log is apart
        QVERIFY(!QFile::exists("Logs.txt"));
        log->clearOpenVPNLogs();
        QCOMPARE(log->openvpnLogs(), QString());
    }

    void exportAndClear()
    {
        LogsWriter* log = LogsWriter::instance();
        // An empty log still creates the file, with zero bytes and no lone line end.
        log->exportLogs("empty.txt");
        QFile empty("empty.txt");
        QVERIFY(empty.exists());
        QCOMPARE(empty.size(), 0);

        LogsWriter::writeLog("first");
        LogsWriter::writeLog("second");
        QFile old("export.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the export. Without truncation a tail of x would remain and
        // the comparison below would fail.
        old.write(QByteArray(1000, 'x'));
        old.close();
        log->exportLogs("export.txt");
        QFile exported("export.txt");
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        // The export is the in-memory text with \r\n for \n, one more line end at the close, and
        // the local 8-bit encoding.
        QCOMPARE(bytes, (log->savedLogs().replace('\n', "\r\n") + "\r\n").toLocal8Bit());
        log->exportLogs(m_dir->filePath("missing/dir/x.txt")); // silent

        QSignalSpy saved(log, &LogsWriter::savedLogsChanged);
        log->clearLogs();
        // Clearing signals once as a whole, not once per dropped line.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(log->savedLogs(), QString());
        QFile file("Logs.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 2); // the file is not touched
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "tst_core_state.moc"

#include "application/appcore.h"
#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "shell/testtcpserver.h"
#include "catalogue/pingservice.h"
#include "catalogue/serverscontroller.h"
#include "loopbackservice.h"
#include "portlistener.h"
#include "recordingcore.h"
#include "testenv.h"
#include "waituntil.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Records every signal of the port as "name(args)".
class SignalRecorder : public QObject
{
public:
    // Starts at methodOffset(), which leaves out the signals inherited from QObject. Signals are
    // found through the meta-object, so one added to the port is recorded without a change here.
    // The server must outlive the use of the recorder.
    explicit SignalRecorder(TestTcpServer* server)
    {
        const QMetaObject* mo = server->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            // The leading "2" is what the SIGNAL() macro puts before a signature, and QSignalSpy
            // expects it in this form.
            auto* spy = new QSignalSpy(server, QByteArray("2" + m.methodSignature()).constData());
            m_spies.emplace_back(QString::fromLatin1(m.name()), std::unique_ptr<QSignalSpy>(spy));
        }
    }

    // Everything recorded since the last call, in order of the signals' declaration.
    QStringList take()
    {
        // The order is by signal and not by time: two different signals sent between two calls may
        // come out reversed.
        QStringList result;
        for (auto& [name, spy] : m_spies) {
            for (const QList<QVariant>& args : qAsConst(*spy)) {
                QStringList values;
                for (const QVariant& v : args)
                    values << v.toString();
                // A signal with the argument 1 becomes "name(1)", one without arguments "name()".
                result << name + "(" + values.join(",") + ")";
            }
            // Emptied so that the next call returns only what is new.
            spy->clear();
        }
        return result;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

QByteArray readReply(QTcpSocket& client, int size)
{
    QByteArray got;
    zvtest::waitUntil([&] { got += client.readAll(); return got.size() >= size; }, 20000);
    return got;
}

} // namespace

class TestShellTestPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<zvtest::RecordingCore> m_core;

    // The port belongs to the core, so this may be called only while m_core is set.
    TestTcpServer* port() { return m_core->testServer(); }

    void startCore(bool portEnabled)
    {
        QSettings("Zentrava", QSettings::IniFormat).setValue("TestPortEnabled", portEnabled);
        m_core = std::make_unique<zvtest::RecordingCore>();
        m_core->init();
        // What the numbered commands pick from: four servers and the four placeholders of the fourth
        // country, eight in all, in four countries.
        QFile list(zvtest::fixturesDir() + "/catalogue/valid.xml");
        QVERIFY(list.open(QIODevice::ReadOnly));
        m_core->servContr()->processServersData(list.readAll());
        m_core->servContr()->pingService()->stop();
    }

    void connectClient(QTcpSocket& client)
    {
        // Only the listener this test started is driven.
        const QString foreign = zvtest::foreignListener(TestTcpServer::defaultPort, QCoreApplication::applicationPid());
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
        client.connectToHost(QHostAddress::LocalHost, TestTcpServer::defaultPort);
        QVERIFY(client.waitForConnected(5000));
        // The server takes the client on its next turn.
        QTest::qWait(50);
    }

private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto()); }
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        zvtest::keepServiceOnLoopback();
    }
    void cleanup()
    {
        // The core goes first, while its work directory still exists.
        m_core.reset();
        m_dir.reset();
    }

    void offByDefault()
    {
        m_core = std::make_unique<zvtest::RecordingCore>();
        m_core->init();
        QVERIFY(!port()->isListening());
        const QString foreign = zvtest::foreignListener(TestTcpServer::defaultPort, 0);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, TestTcpServer::defaultPort);
        QVERIFY(!client.waitForConnected(2000));
        QCOMPARE(client.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void commands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QStringList>("signalsEmitted");
        QTest::addColumn<QByteArray>("reply");
        const QStringList none;
        QTest::newRow("goSelectServer") << QByteArray("goSelectServer")
                                        << QStringList{"toQMLTcpSocketSelectedServerPushed()"}
                                        << QByteArray("ISDONE goSelectServer");
        QTest::newRow("with line end") << QByteArray("goSelectServer\n") << none << QByteArray();
        QTest::newRow("numbered server") << QByteArray("2 chooseManualServer")
                                         << QStringList{"toQMLTcpSocManServChoose(1)"}
                                         << QByteArray("ISDONE chooseManualServer");
        QTest::newRow("numbered country") << QByteArray("3 goManualServer")
                                          << QStringList{"toQMLTcpSocManCountryChoose(2)"} << QByteArray();
        QTest::newRow("country button") << QByteArray("1 GoManualyServerButton")
                                        << QStringList{"toQML_GoCountryButtonPushed(0)"} << QByteArray();
        QTest::newRow("Disconnect") << QByteArray("Disconnect") << QStringList{"disconnectSignalTaken()"}
                                    << QByteArray();
        QTest::newRow("Disconnect in a sentence") << QByteArray("please Disconnect now")
                                                  << QStringList{"disconnectSignalTaken()"} << QByteArray();
        QTest::newRow("lower-case disconnect") << QByteArray("disconnect") << none << QByteArray();
        QTest::newRow("big button") << QByteArray("BigBlueButton") << QStringList{"toQMLTcpSocketBigBlueButtonPushed()"}
                                    << QByteArray();
        QTest::newRow("auto") << QByteArray("ConnectButAuto") << QStringList{"toQMLTcpSocketConnectButtonPushed()"}
                              << QByteArray();
        QTest::newRow("type option") << QByteArray("2 chooseTypeConnection")
                                     << QStringList{"toQML_ChooseTypeConnection(1)"} << QByteArray();
        QTest::newRow("kill switch") << QByteArray("enableDisableKillSwitch")
                                     << QStringList{"toQML_EnableDisableKillSwitch()"} << QByteArray();
        QTest::newRow("two commands at once") << QByteArray("goBackgoSettings") << none << QByteArray();
        QTest::newRow("last server") << QByteArray("8 chooseManualServer")
                                     << QStringList{"toQMLTcpSocManServChoose(7)"}
                                     << QByteArray("ISDONE chooseManualServer");
        QTest::newRow("last type") << QByteArray("4 chooseTypeConnection")
                                   << QStringList{"toQML_ChooseTypeConnection(3)"} << QByteArray();
        // Numbers outside the list, missing numbers and trailing junk: an error reply and nothing else.
        const QList<QPair<QByteArray, QByteArray>> refused{
            {"9 chooseManualServer", "chooseManualServer"},
            {"0 chooseManualServer", "chooseManualServer"},
            {"-1 chooseManualServer", "chooseManualServer"},
            {"-2147483648 chooseManualServer", "chooseManualServer"},
            {"4294967298 chooseManualServer", "chooseManualServer"},
            {"chooseManualServer", "chooseManualServer"},
            {"2 chooseManualServer now", "chooseManualServer"},
            {"+2 chooseManualServer", "chooseManualServer"},
            {"2x chooseManualServer", "chooseManualServer"},
            {"2147483647 goManualServer", "goManualServer"},
            {"5 goManualServer", "goManualServer"},
            {"5 GoManualyServerButton", "GoManualyServerButton"},
            {"goManualServer", "goManualServer"},
            {"0 GoManualyServerButton", "GoManualyServerButton"},
            {"5 chooseTypeConnection", "chooseTypeConnection"},
            {"0 chooseTypeConnection", "chooseTypeConnection"},
            {"chooseTypeConnection", "chooseTypeConnection"},
        };
        for (const auto& r : refused)
            QTest::newRow(r.first.constData()) << r.first << none << QByteArray("ERROR " + r.second);
    }

    void commands()
    {
        QFETCH(QByteArray, command);
        QFETCH(QStringList, signalsEmitted);
        QFETCH(QByteArray, reply);
        startCore(true);
        QVERIFY(port()->isListening());
        SignalRecorder recorder(port());
        QTcpSocket client;
        connectClient(client);
        client.write(command);
        QVERIFY(client.waitForBytesWritten(2000));
        QTest::qWait(100); // its own batch
        // A known command after it shows the first has been taken or ignored.
        client.write("goExtra");
        QStringList seen;
        QVERIFY(zvtest::waitUntil([&] { seen += recorder.take(); return seen.contains("toQML_GoExtra()"); }, 20000));
        seen.removeAll("toQML_GoExtra()");
        QCOMPARE(seen, signalsEmitted);
        QTest::qWait(50);
        QCOMPARE(client.readAll(), reply);
    }

    // The newest client is served; the one before is closed.
    void newClientReplacesOld()
    {
        startCore(true);
        QTcpSocket first;
        connectClient(first);
        QTcpSocket second;
        connectClient(second);
        QVERIFY(zvtest::waitUntil([&] { return first.state() == QAbstractSocket::UnconnectedState; }, 20000));
        second.write("goSelectServer");
        QCOMPARE(readReply(second, 21), QByteArray("ISDONE goSelectServer"));
    }

    // Attempt, public address, disconnection: one report; a second disconnection has empty fields.
    void reports()
    {
        startCore(true);
        QTcpSocket client;
        connectClient(client);
        ConnectionController* contr = m_core->connectContr();
        // The controller's signals are emitted by hand, so the port sees a whole connection
        // without one being made. The selected address and the public one must be set before the
        // disconnection, which sends the report.
        contr->setCurrentSelectedIP("127.0.0.9");
        emit contr->attemptToConnect();
        emit contr->connected();
        QCOMPARE(readReply(client, 16), QByteArray("ISDONE Connected"));
        port()->setPublicIp("198.51.100.7");
        emit contr->disconnected();
        const QString time = "\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d";
        // The length is 59: two times of 17 characters, addresses of 12 and 9, and four
        // semicolons.
        const QString report = QString::fromUtf8(readReply(client, 59));
        QVERIFY2(QRegularExpression("^" + time + ";198\\.51\\.100\\.7;127\\.0\\.0\\.9;" + time + ";$").match(report).hasMatch(),
                 qPrintable(report));
        // The first report used up the stored values, so what remains is one time and four
        // semicolons, 17 + 4 = 21 characters.
        emit contr->disconnected();
        const QString second = QString::fromUtf8(readReply(client, 21));
        QVERIFY2(QRegularExpression("^" + time + ";;;;$").match(second).hasMatch(), qPrintable(second));
    }

    // Destroying the port with a client attached closes it cleanly.
    void teardownWithClient()
    {
        startCore(true);
        QTcpSocket client;
        connectClient(client);
        m_core.reset();
        QVERIFY(zvtest::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 20000));
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, TestTcpServer::defaultPort);
        QVERIFY(!again.waitForConnected(2000));
    }
};

QTEST_GUILESS_MAIN(TestShellTestPort)
#include "tst_shell_testport.moc"

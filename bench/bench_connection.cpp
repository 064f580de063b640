// Time from ConnectionController::connect() to Connected against the bare openvpn command reaching
// "Initialization Sequence Completed": the same local server, the same configuration file and the
// same arguments less the management ones, alternated in one run after a warm-up round of each;
// medians over the rounds (10 unless given as the first argument).
// Both sides are mostly openvpn's own seconds, so the program's share is also measured on its own, from
// timestamps: from connect() to openvpn's first log line, and from openvpn's "Initialization Sequence
// Completed" to the program's log line of the status change. openvpn stamps its lines to the
// microsecond (machine-readable-output in the configuration); the program's lines are stamped here as
// they are logged, on the same wall clock.
#include "core/appsettings.h"
#include "connection/connectioncontroller.h"
#include "connection/openvpn/configsmanager.h"
#include "ovpntestserver.h"
#include "ovpntestsetup.h"
#include "testenv.h"
#include "waituntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <time.h>

using namespace zvtest;

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// middle two: 10, 20, 40, 50 gives 30. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : (v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2);
}

// Wall clock in microseconds, the clock openvpn stamps its lines with.
qint64 wallMicros()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// When the program logged that its status became Connected; 0 before that.
qint64 g_connectedLogged = 0;
QtMessageHandler g_previousHandler = nullptr;

void stampingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!g_connectedLogged && message.startsWith(QLatin1String("Connection status changed from"))
        && message.endsWith(QLatin1String("to Connected")))
        g_connectedLogged = wallMicros();
    g_previousHandler(type, context, message);
}

// The stamp of openvpn's first log line and of its line containing `text`, in microseconds; 0 when missing.
struct OpenVpnStamps
{
    qint64 first = 0;
    qint64 completed = 0;
};

OpenVpnStamps readOpenVpnStamps(const QString& logPath)
{
    OpenVpnStamps stamps;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return stamps;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "<seconds>.<microseconds> <flags> <message>"
        const int dot = line.indexOf('.'), space = line.indexOf(' ');
        if (dot <= 0 || space <= dot)
            continue;
        bool okSeconds = false, okMicros = false;
        const qint64 at = line.left(dot).toLongLong(&okSeconds) * 1000000 + line.mid(dot + 1, space - dot - 1).toLongLong(&okMicros);
        if (!okSeconds || !okMicros)
            continue;
        if (!stamps.first)
            stamps.first = at;
        if (line.contains("Initialization Sequence Completed")) {
            stamps.completed = at;
            break;
        }
    }
    return stamps;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QTextStream out(stdout);

    QTemporaryDir serverDir;
    OvpnTestServer server(serverDir.path());
    QString error;
    if (!server.start(OvpnTestServer::Tcp, &error)) {
        out << "cannot start the local openvpn server: " << error << Qt::endl;
        return 1;
    }
    TestWorkDir dir;
    OvpnTestSetup setup;
    g_previousHandler = qInstallMessageHandler(stampingHandler);
    if (!setup.installConfigs({{OvpnTestSetup::kServerName, server.clientConfig() + "\nmachine-readable-output\n"}})) {
        out << "cannot install the configuration" << Qt::endl;
        return 1;
    }
    VPNServer* vpnServer = setup.makeServer(server.tcpPort(), server.tcpPort());
    ConnectionController controller;
    controller.setCurrentConType(ConnectionController::OpenVPNTCP);
    controller.setCurrentServer(vpnServer);
    const QString bareConfig = dir.filePath("bare.ovpn");

    const auto waitListening = [&](int) { return server.waitReady(OvpnTestServer::Tcp, 20000); };

    QList<double> ours, bare, before, after;
    for (int round = 0; round <= rounds; ++round) {
        // Ours: connect() to Connected.
        int listens = server.listenCount(OvpnTestServer::Tcp);
        QElapsedTimer t;
        g_connectedLogged = 0;
        const qint64 connectCalled = wallMicros();
        t.start();
        controller.connect();
        // The working configuration exists only until openvpn answers: take the bare run's copy now.
        QFile::remove(bareConfig);
        QFile::copy(currentConfigPath, bareConfig);
        if (!waitUntil([&] { return controller.status() == ConnectionController::Connected; }, 30000)) {
            out << "round " << round << ": the program did not connect" << Qt::endl;
            return 1;
        }
        ours << t.elapsed();
        const OpenVpnStamps stamps = readOpenVpnStamps(openvpnLogPath);
        if (!stamps.first || !stamps.completed || !g_connectedLogged) {
            out << "round " << round << ": no timestamps (openvpn log " << openvpnLogPath << ")" << Qt::endl;
            return 1;
        }
        before << (stamps.first - connectCalled) / 1000.0;
        after << (g_connectedLogged - stamps.completed) / 1000.0;
        controller.disconnect();
        waitUntil([&] { return !controller.connection(); }, 15000);
        if (!waitListening(listens))
            return 1;

        // Bare openvpn with the same file and arguments, without the management interface.
        listens = server.listenCount(OvpnTestServer::Tcp);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&p, &QProcess::readyRead, [&] { output += p.readAll(); });
        t.restart();
        p.start(openvpnExePath, {"--verb", "4", "--dev-node", OvpnTestSetup::tapDevNode(), "--script-security", "2",
                                 "--cd", dir.path(), "--config", "bare.ovpn", "--route-delay", "2",
                                 "--remap-usr1", "SIGTERM"});
        if (!waitUntil([&] { return output.contains("Initialization Sequence Completed"); }, 30000)) {
            out << "round " << round << ": bare openvpn did not connect" << Qt::endl;
            return 1;
        }
        bare << t.elapsed();
        p.terminate();
        p.waitForFinished(10000);
        if (!waitListening(listens))
            return 1;
        out << "round " << round << ": connect() " << ours.last() << " ms, bare openvpn " << bare.last()
            << " ms; the program's own: " << before.last() << " ms to openvpn's start, " << after.last()
            << " ms from openvpn's completion to Connected" << (round == 0 ? " (warm-up)" : "") << Qt::endl;
        if (round == 0) {
            ours.clear();
            bare.clear();
            before.clear();
            after.clear();
        }
    }
    QList<double> own;
    for (int i = 0; i < before.size(); ++i)
        own << before.at(i) + after.at(i);
    out << "median connect() " << median(ours) << " ms, bare openvpn " << median(bare) << " ms" << Qt::endl;
    out << "median program's own added time " << median(own) << " ms (" << median(before) << " ms to openvpn's start, "
        << median(after) << " ms from openvpn's completion to Connected)" << Qt::endl;
    out << "ratio connect_time " << QString::number(median(ours) / median(bare), 'f', 3) << Qt::endl;
    // The own added time against the 50 ms it may take.
    out << "ratio connect_own_time " << QString::number(median(own) / 50, 'f', 3) << Qt::endl;
    return 0;
}

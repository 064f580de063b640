// Time from ConnectionController::connect() to Connected against the bare openvpn command reaching
// "Initialization Sequence Completed": the same local server, the same configuration file and the
// same arguments less the management ones, alternated in one run after a warm-up round of each;
// medians over the rounds (10 unless given as the first argument).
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

using namespace zvtest;

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// middle two: 10, 20, 40, 50 gives 30. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : (v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number parses as 0 and is raised to 1, so at least one measured round
    // follows the warm-up.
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
    if (!setup.installConfigs({{OvpnTestSetup::kServerName, server.clientConfig()}})) {
        out << "cannot install the configuration" << Qt::endl;
        return 1;
    }
    VPNServer* vpnServer = setup.makeServer(server.tcpPort(), server.tcpPort());
    ConnectionController controller;
    controller.setCurrentConType(ConnectionController::OpenVPNTCP);
    controller.setCurrentServer(vpnServer);
    const QString bareConfig = dir.filePath("bare.ovpn");

    const auto waitListening = [&](int) { return server.waitReady(OvpnTestServer::Tcp, 20000); };

    QList<double> ours, bare;
    for (int round = 0; round <= rounds; ++round) {
        // Ours: connect() to Connected.
        int listens = server.listenCount(OvpnTestServer::Tcp);
        QElapsedTimer t;
        t.start();
        controller.connect();
        if (!waitUntil([&] { return controller.status() == ConnectionController::Connected; }, 30000)) {
            out << "round " << round << ": the program did not connect" << Qt::endl;
            return 1;
        }
        // Read before the copy and the teardown below, so neither counts towards the connect time.
        ours << t.elapsed();
        // QFile::copy does not overwrite an existing file, so without this the copy of an earlier
        // round would stay in use.
        QFile::remove(bareConfig);
        QFile::copy(currentConfigPath, bareConfig);
        controller.disconnect();
        // The bare process below uses the same server, so the controller's connection has to be
        // gone first; the wait ends after 15 s at the latest.
        waitUntil([&] { return !controller.connection(); }, 15000);
        // The next side starts only once the server is ready again; otherwise its recovery time
        // would be added to that side's figure.
        if (!waitListening(listens))
            return 1;

        // Bare openvpn with the same file and arguments, without the management interface.
        listens = server.listenCount(OvpnTestServer::Tcp);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        // Output is accumulated because the completion line can arrive split over two reads, and a
        // search of single chunks would miss it.
        QObject::connect(&p, &QProcess::readyRead, [&] { output += p.readAll(); });
        // Restarted before the process is launched, so process start-up counts for the bare side.
        t.restart();
        // --cd makes the relative name bare.ovpn resolve inside the work directory. --remap-usr1
        // SIGTERM turns a soft restart into an exit, so a failed attempt ends instead of
        // reconnecting within the measured time.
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
        out << "round " << round << ": connect() " << ours.last() << " ms, bare openvpn " << bare.last() << " ms"
            << (round == 0 ? " (warm-up)" : "") << Qt::endl;
        // Round 0 is dropped only after both sides have run, so each list ends with exactly the
        // requested number of samples.
        if (round == 0) {
            ours.clear();
            bare.clear();
        }
    }
    out << "median connect() " << median(ours) << " ms, bare openvpn " << median(bare) << " ms" << Qt::endl;
    // Above 1 means connect() is slower than the bare command: medians of 2600 and 2500 ms print
    // 1.040.
    out << "ratio connect_time " << QString::number(median(ours) / median(bare), 'f', 3) << Qt::endl;
    return 0;
}

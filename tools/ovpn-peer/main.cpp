// The local OpenVPN peer for scripts/run: a real openvpn server on 127.0.0.1 (TCP and UDP), the
// configuration archive whose per-server files point at it, and the fake backend's fixtures with
// the server list's OpenVPN services moved onto it.
#include "ovpnconfigarchive.h"
#include "ovpntestserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Read end first, write end second. It is global because a signal handler receives nothing but the
// signal number.
int s_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed. It therefore does a single write(), and
// the event loop does the quitting.
void onSignal(int)
{
    // The value carries no meaning: the pipe becoming readable is the whole message.
    const char c = 1;
    (void)!::write(s_signalPipe[1], &c, 1);
}

QString pointServicesAt(QString xml, const char* service, quint16 port)
{
    // The lazy (.*?) stops at the first closing tag, so each server's block matches separately. A
    // greedy match would run from the first server's block to the last one's. The dot must match
    // line breaks because a block may span lines.
    const QRegularExpression block(QStringLiteral("<%1>(.*?)</%1>").arg(QLatin1String(service)),
                                   QRegularExpression::DotMatchesEverythingOption);
    QString out;
    int last = 0;
    auto it = block.globalMatch(xml);
    while (it.hasNext()) {
        const auto m = it.next();
        QString inner = m.captured(1);
        // [^<]* keeps the match inside one element. A block without an ip or port element gets
        // none added.
        inner.replace(QRegularExpression(QStringLiteral("<ip>[^<]*</ip>")), QStringLiteral("<ip>127.0.0.1</ip>"));
        inner.replace(QRegularExpression(QStringLiteral("<port>[^<]*</port>")), QStringLiteral("<port>%1</port>").arg(port));
        // Copies the untouched text since the previous match, then puts back the tags that the
        // capture left out. Offsets refer to the unmodified xml, so a replacement of another
        // length does not shift them.
        out += xml.mid(last, m.capturedStart() - last) + QStringLiteral("<%1>%2</%1>").arg(QLatin1String(service), inner);
        last = m.capturedEnd();
    }
    // The tail after the last block. With no match last is still 0 and the whole text comes back
    // unchanged.
    return out + xml.mid(last);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a local openvpn server and writes the archive that points at it."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Working folder (PKI, fixtures, archive)."), QStringLiteral("DIR"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"), QStringLiteral("The fake backend's fixture folder to copy."), QStringLiteral("DIR"));
    const QCommandLineOption logOption(QStringLiteral("server-log"), QStringLiteral("File that receives the openvpn servers' output."), QStringLiteral("FILE"));
    parser.addOptions({dirOption, fixturesOption, logOption});
    // Prints the message and exits by itself for --help or an unknown option.
    parser.process(app);
    QTextStream out(stdout), err(stderr);
    if (!parser.isSet(dirOption) || !parser.isSet(fixturesOption)) {
        err << "ovpn-peer: --dir and --fixtures are needed" << Qt::endl;
        // 2 means wrong usage; the failures further down return 1.
        return 2;
    }
    // Absolute, so the paths printed at the end hold for a reader with another current folder.
    const QDir dir(QDir(parser.value(dirOption)).absolutePath());
    QDir().mkpath(dir.path());

    zvtest::OvpnTestServer server(dir.path());
    QString error;
    // Comes before the fixtures are touched: if the server does not start, the copy from an
    // earlier run is still there.
    if (!server.start(zvtest::OvpnTestServer::Both, &error)) {
        err << "ovpn-peer: " << error << Qt::endl;
        return 1;
    }

    // Fixtures: a copy with every server's OpenVPN services on the local server.
    const QDir source(parser.value(fixturesOption));
    const QString fixtures = dir.filePath(QStringLiteral("fixtures"));
    // QFile::copy does not overwrite, so a leftover serverlist.xml would keep the ports of the
    // earlier run.
    QDir(fixtures).removeRecursively();
    QDir().mkpath(fixtures);
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), QDir(fixtures).filePath(name));
    QFile list(QDir(fixtures).filePath(QStringLiteral("serverlist.xml")));
    if (!list.open(QIODevice::ReadOnly)) {
        err << "ovpn-peer: no serverlist.xml in " << source.path() << Qt::endl;
        return 1;
    }
    QString xml = QString::fromUtf8(list.readAll());
    list.close();
    // The two calls change different elements, so their order does not matter. With a TCP port of
    // 41194, a port of 443 inside ovpn_tcp becomes 41194, while the one inside ovpn_udp waits for
    // the outer call.
    xml = pointServicesAt(pointServicesAt(xml, "ovpn_tcp", server.tcpPort()), "ovpn_udp", server.udpPort());
    list.open(QIODevice::WriteOnly | QIODevice::Truncate);
    list.write(xml.toUtf8());
    list.close();

    // One configuration per server name of the list.
    QMap<QString, QString> configs;
    const QRegularExpression nameRe(QStringLiteral("<name_en>([^<]*)</name_en>"));
    // A name that occurs twice keeps one entry, as insert replaces the value. Every name gets the
    // configuration of the same local server.
    for (auto it = nameRe.globalMatch(xml); it.hasNext();)
        configs.insert(it.next().captured(1), server.clientConfig());
    const QByteArray zip = zvtest::makeConfigArchive(dir.filePath(QStringLiteral("staging")), configs, &error);
    // An empty archive is the failure sign; the reason is then read from error.
    if (zip.isEmpty()) {
        err << "ovpn-peer: " << error << Qt::endl;
        return 1;
    }
    const QString zipPath = dir.filePath(QStringLiteral("configs.zip"));
    QFile zipFile(zipPath);
    zipFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    zipFile.write(zip);
    zipFile.close();

    out << "tcp-port " << server.tcpPort() << Qt::endl;
    out << "udp-port " << server.udpPort() << Qt::endl;
    out << "fixtures " << fixtures << Qt::endl;
    out << "archive " << zipPath << Qt::endl;
    // Printed last, once the fixtures and the archive have been written. Qt::endl flushes, so a
    // script reading through a pipe sees each line at once.
    out << "ready" << Qt::endl;

    // The servers' own output, as it comes, for a look at what a connection did.
    QFile serverLog(parser.value(logOption));
    // Declared after server and serverLog, so it is destroyed before them and its slot cannot run
    // on dead references.
    QTimer logCopy;
    if (parser.isSet(logOption) && serverLog.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        int copied[2] = {0, 0};
        // copied is captured by value and the lambda is mutable, so the offsets live on inside the
        // lambda between ticks. A reference would dangle once this block ends.
        QObject::connect(&logCopy, &QTimer::timeout, &app, [&server, &serverLog, copied]() mutable {
            const zvtest::OvpnTestServer::Proto protos[2] = {zvtest::OvpnTestServer::Tcp, zvtest::OvpnTestServer::Udp};
            for (int i = 0; i < 2; ++i) {
                const QString log = server.serverLog(protos[i]);
                // Takes just the text added since the last tick: with 120 characters copied and a
                // log of 150, the last 30 are split into lines.
                const QStringList lines = log.mid(copied[i]).split('\n', Qt::SkipEmptyParts);
                copied[i] = log.size();
                for (const QString& line : lines)
                    serverLog.write((i == 0 ? QByteArray("tcp ") : QByteArray("udp ")) + line.toUtf8() + '\n');
            }
            serverLog.flush();
        });
        logCopy.start(500);
    }

    // The pipe has to exist before the handlers that write to it. If it cannot be made, both
    // signals keep their default action.
    if (::pipe(s_signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    // Blocks until a signal byte makes the notifier call quit(), so the server is stopped here in
    // normal code and not in the handler.
    const int rc = app.exec();
    server.stop();
    return rc;
}

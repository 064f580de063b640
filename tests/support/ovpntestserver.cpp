/*
 * Runs real openvpn processes on loopback as the peer for connection tests. start() creates the
 * certificates once, then launches one process per chosen protocol and waits for its listening
 * line in the log. That log is the shared state: the readyRead handler and serverLog() both append
 * to it, and waitReady() judges the server by counting lines in it. clientConfig() reads the
 * certificate files and the TCP port, so call start() first.
 */
#include "ovpntestserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

namespace zvtest {

namespace {

// Runs openssl inside dir, so file names in args can be relative. Failing to start, taking over 30
// seconds, crashing and a non-zero exit all count as failure; merged channels put openssl's own
// messages into error.
bool runOpenssl(const QStringList& args, const QString& dir, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1 failed: %2").arg(args.join(' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

// Makes a self-signed CA as name.key and name.crt. -nodes leaves the key unencrypted, so no later
// step waits for a passphrase.
bool makeCa(const QString& dir, const QString& name, QString* error)
{
    return runOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", name + ".key", "-out", name + ".crt", "-days", "3", "-subj", "/CN=" + name},
                      dir, error);
}

// Makes a key with a signing request, then has the CA sign it with the extensions from name.ext.
// makeCa() must have run for ca in the same dir. usage separates the roles: the client's
// "remote-cert-tls server" accepts only a certificate marked serverAuth.
bool issue(const QString& dir, const QString& ca, const QString& name, const QByteArray& usage, QString* error)
{
    const QString ext = name + ".ext";
    if (!writeText(QDir(dir).filePath(ext),
                   "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyAgreement\nextendedKeyUsage=" + usage + "\n"))
        return false;
    return runOpenssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
                      dir, error)
        && runOpenssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                       "-CAcreateserial", "-out", name + ".crt", "-days", "3", "-extfile", ext},
                      dir, error);
}

} // namespace

// Looks only in the three listed directories, not in PATH. If nothing is found, a fixed path comes
// back and the failure shows when the process is started.
QString openvpnProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("openvpn"), {"/usr/sbin", "/sbin", "/usr/bin"});
    return found.isEmpty() ? QStringLiteral("/usr/sbin/openvpn") : found;
}

QString OvpnTestPki::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

bool OvpnTestPki::create(const QString& where, QString* error)
{
    dir = where;
    QDir().mkpath(dir);
    if (!makeCa(dir, "zv-test-ca", error) || !makeCa(dir, "zv-other-ca", error)
        || !issue(dir, "zv-test-ca", "zv-server", "serverAuth", error)
        || !issue(dir, "zv-test-ca", "zv-client", "clientAuth", error))
        return false;
    const QDir d(dir);
    caCert = d.filePath("zv-test-ca.crt");
    caKey = d.filePath("zv-test-ca.key");
    otherCaCert = d.filePath("zv-other-ca.crt");
    otherCaKey = d.filePath("zv-other-ca.key");
    serverCert = d.filePath("zv-server.crt");
    serverKey = d.filePath("zv-server.key");
    clientCert = d.filePath("zv-client.crt");
    clientKey = d.filePath("zv-client.key");
    return true;
}

OvpnTestServer::OvpnTestServer(const QString& workDir) : m_dir(QDir(workDir).filePath("ovpn-peer")) {}

OvpnTestServer::~OvpnTestServer()
{
    stop();
}

// Port 0 lets the system pick a free port. The socket closes on return, so another process may
// take the port before openvpn does. TCP and UDP ports are separate, hence the flag.
quint16 OvpnTestServer::freePort(bool udp)
{
    if (udp) {
        QUdpSocket s;
        s.bind(QHostAddress(QHostAddress::LocalHost), 0);
        return s.localPort();
    }
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

quint16 OvpnTestServer::closedTcpPort()
{
    return freePort(false);
}

QStringList OvpnTestServer::serverArguments(Proto proto, quint16 port) const
{
    // --dev null needs no tunnel device, and --dh none turns off classic Diffie-Hellman, so no
    // parameter file is needed. --ping-restart 10 restarts the instance after ten seconds without
    // a packet from the client.
    return {"--verb", "3", "--dev", "null", "--tls-server", "--proto", proto == Tcp ? "tcp-server" : "udp",
            "--local", "127.0.0.1", "--lport", QString::number(port), "--ca", m_pki.caCert, "--cert",
            m_pki.serverCert, "--key", m_pki.serverKey, "--dh", "none", "--ping", "1", "--ping-restart", "10",
            "--data-ciphers", "AES-256-GCM:AES-128-GCM:AES-256-CBC:AES-128-CBC",
            // Left at its default, openvpn drops a client that comes later than this after the
            // server's start or last restart: a user may click Connect at any time.
            "--server-poll-timeout", QString::number(m_pollTimeout)};
}

// Succeeds once the ready line is in the log. Up to five ports are tried, each with a new process
// and an empty log. On failure process ends up null, which the other methods read as not running.
bool OvpnTestServer::startInstance(Proto proto, Instance& inst, QString* error)
{
    const QByteArray ready = proto == Tcp ? "Listening for incoming TCP connection" : "link local (bound)";
    for (int attempt = 0; attempt < 5; ++attempt) {
        inst.port = freePort(proto == Udp);
        inst.log.clear();
        inst.process.reset(new QProcess);
        inst.process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess* p = inst.process.get();
        QByteArray* log = &inst.log;
        QObject::connect(p, &QProcess::readyRead, p, [p, log] { log->append(p->readAll()); });
        p->start(openvpnProgram(), serverArguments(proto, inst.port));
        if (!p->waitForStarted(5000))
            break;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && p->state() == QProcess::Running && !log->contains(ready)) {
            // No event loop is needed: waitForReadyRead() itself emits readyRead, which fills the
            // log that the loop tests.
            p->waitForReadyRead(100);
        }
        if (log->contains(ready))
            return true;
        p->kill();
        p->waitForFinished(3000);
        if (!log->contains("Address already in use"))
            break; // only a port race is worth another try
    }
    if (error)
        *error = QStringLiteral("openvpn test server did not start: %1").arg(QString::fromLocal8Bit(inst.log));
    inst.process.reset();
    return false;
}

// A running instance is left alone, so a repeated call starts only what is missing. Starting again
// after stop() asks for a new port, while a client configuration made earlier still names the old
// one.
bool OvpnTestServer::start(int protos, QString* error)
{
    if (!m_pkiReady) {
        if (!m_pki.create(m_dir, error))
            return false;
        m_pkiReady = true;
    }
    if ((protos & Tcp) && !m_tcp.process && !startInstance(Tcp, m_tcp, error))
        return false;
    if ((protos & Udp) && !m_udp.process && !startInstance(Udp, m_udp, error))
        return false;
    return true;
}

// Asks each process to end and kills it after five seconds. The log outlives the process, so
// serverLog() still works afterwards.
void OvpnTestServer::stop()
{
    for (Instance* inst : {&m_tcp, &m_udp}) {
        if (!inst->process)
            continue;
        inst->process->terminate();
        if (!inst->process->waitForFinished(5000)) {
            inst->process->kill();
            inst->process->waitForFinished(3000);
        }
        inst->log.append(inst->process->readAll());
        inst->process.reset();
    }
}

QString OvpnTestServer::serverLog(Proto proto) const
{
    const Instance& inst = proto == Udp ? m_udp : m_tcp;
    // Takes output that the readyRead handler has not collected yet. Bytes read by one are gone
    // for the other, so nothing is logged twice. The cast lets a const getter append.
    if (inst.process)
        const_cast<QByteArray&>(inst.log).append(inst.process->readAll());
    return QString::fromLocal8Bit(inst.log);
}

int OvpnTestServer::listenCount(Proto proto) const
{
    const QString log = serverLog(proto);
    return log.count(proto == Tcp ? QStringLiteral("Listening for incoming TCP connection")
                                  : QStringLiteral("link local (bound)"));
}

// Ready means more listening lines than served clients. After the start that is 1 against 0; with
// a client connected it is 1 against 1, so the loop waits; after the restart it is 2 against 1.
bool OvpnTestServer::waitReady(Proto proto, int timeoutMs) const
{
    const Instance& inst = proto == Udp ? m_udp : m_tcp;
    if (!inst.process)
        return false;
    const QString served = proto == Tcp ? QStringLiteral("TCP connection established") : QStringLiteral("Peer Connection Initiated");
    QElapsedTimer t;
    t.start();
    for (;;) {
        const QString log = serverLog(proto);
        if (listenCount(proto) > log.count(served))
            return true;
        if (t.elapsed() > timeoutMs)
            return false;
        inst.process->waitForReadyRead(50);
    }
}

QString OvpnTestServer::clientConfig(const ClientOptions& options) const
{
    const auto pem = [](const QString& path) { return OvpnTestPki::readFile(path).trimmed(); };
    QStringList lines;
    lines << QString::fromLatin1(kIgnoreUnknownLine);
    lines << options.extraLines;
    lines << "dev null"
          << "tls-client"
          << "proto tcp"
          << QStringLiteral("remote 127.0.0.1 %1").arg(options.remotePort ? options.remotePort : m_tcp.port)
          << "nobind"
          << "remote-cert-tls server"
          << "cipher AES-256-CBC"
          << "ping 1"
          << "explicit-exit-notify"
          << ""
          << "<ca>" << pem(options.wrongCa ? m_pki.otherCaCert : m_pki.caCert) << "</ca>"
          << "<cert>" << pem(m_pki.clientCert) << "</cert>"
          << "<key>" << pem(m_pki.clientKey) << "</key>";
    QString text = lines.join("\r\n");
    // The certificate files bring their own line ends. Folding everything to LF first keeps an
    // existing CR LF from turning into CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text + "\r\n";
}

} // namespace zvtest

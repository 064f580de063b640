#include "connection/openvpn/ovpnconnection.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "network/networkadapter.h"
#include "connection/openvpn/configsmanager.h"
#include "connection/openvpn/ovpnconfigwriter.h"
#include "catalogue/vpnserver.h"
#include "winapi/iphlp_tcptable.h"
#include "winapi/kernel.h"
#include "winapi/security.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QString processErrorName(QProcess::ProcessError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error));
}

// Writes a file of secrets that only the user, the system and administrators may open, from its
// creation on: a folder's inherited access list would let every local user read it. On failure nothing
// is left at path.
bool writePrivateFile(const QString& path, const QByteArray& content)
{
    QFile::remove(path);
    const QString owner = winapi::GetCurrentUserSid();
    if (owner.isEmpty()) {
        qWarning() << "Cannot tell the user's account:" << winapi::GetLastError();
        return false;
    }
    const QList<winapi::AccessAllowed> access{{owner, winapi::FILE_ALL_ACCESS},
                                              {QString::fromLatin1(winapi::SID_LOCAL_SYSTEM), winapi::FILE_ALL_ACCESS},
                                              {QString::fromLatin1(winapi::SID_BUILTIN_ADMINISTRATORS), winapi::FILE_ALL_ACCESS}};
    const winapi::Status result = winapi::CreateFileWithAccessList(QDir::toNativeSeparators(path), access, content);
    if (result != winapi::ERROR_SUCCESS) {
        qWarning() << "Cannot write a private file:" << result;
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

OvpnConnection::OvpnConnection(const Network& network, QObject* parent)
    : Connection(network, parent), m_process(new QProcess(this)), m_managementServer(new QTcpServer(this))
{
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_managementServer->setMaxPendingConnections(1);
    // An application-wide proxy must not be applied to this loopback listener.
    m_managementServer->setProxy(QNetworkProxy::NoProxy);
    m_terminateTimer.setSingleShot(true);
    m_terminateTimer.setInterval(terminateDelayMs);

    QObject::connect(m_managementServer, &QTcpServer::newConnection, this, &OvpnConnection::managementConnected);
    // QFileSystemWatcher stops watching a file that was removed or renamed, so the watch is
    // renewed after each change.
    QObject::connect(&m_logWatcher, &QFileSystemWatcher::fileChanged, this, [this] {
        copyLog(false);
        watchLog();
    });
    // The folder reports a change when openvpn creates its log. The file is watched before it is
    // copied, so lines written after the copy raise a change of their own.
    QObject::connect(&m_logWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchLog();
        copyLog(false);
    });
    QObject::connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                     &OvpnConnection::processFinished);
    QObject::connect(m_process, &QProcess::errorOccurred, this, &OvpnConnection::onProcessErrorOccured);
    QObject::connect(m_process, &QProcess::readyReadStandardOutput, this, &OvpnConnection::readStandardOutput);
    QObject::connect(m_process, &QProcess::readyReadStandardError, this, &OvpnConnection::readStandardError);
    // Two stages share this timer: the first timeout sends TERM and starts the timer again, the
    // second kills. "killNext" tells them apart, and disconnect() resets it, so a process that
    // ignores everything is killed after two intervals.
    QObject::connect(&m_terminateTimer, &QTimer::timeout, this, [this] {
        if (m_process->state() == QProcess::NotRunning)
            return;
        if (m_terminateTimer.property("killNext").toBool()) {
            qWarning() << "openvpn did not leave after TERM, killing it.";
            m_process->kill();
            return;
        }
        qWarning() << "Sending TERM to openvpn process.";
        m_process->terminate();
        m_terminateTimer.setProperty("killNext", true);
        m_terminateTimer.start();
    });
}

// With its signals blocked, the process cannot call processFinished() and through it endRun()
// while waitForFinished() runs. The files of an active run are therefore removed here, after the
// wait, when the process should no longer hold them open.
OvpnConnection::~OvpnConnection()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->blockSignals(true);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    if (m_runActive)
        removeRunFiles();
}

quint16 OvpnConnection::managementPort() const
{
    return m_managementPort;
}

bool OvpnConnection::isConnecting()
{
    return m_currentState == ConnectionController::Connecting;
}

void OvpnConnection::createTempConfig(VPNServer* server, const QString& address)
{
    qInfo() << "Creating temp config for server: " << server->nameEn() << server->publicIPList();
    AppSettings* s = AppSettings::instance();

    OvpnConfigParams p;
    p.udp = m_proto != ConnectionController::OpenVPNTCP;
    const ServiceRecord service = server->service(OvpnConfigWriter::protocolWord(p.udp));
    m_serverIp = address.isEmpty() ? (service.ip.isNull() ? QString() : service.ip.toString()) : address;
    p.serverIp = m_serverIp;
    p.port = service.port;
    p.dns = s->getDNS();
    p.encodingType = s->getEncodingType();
    p.code = m_code;
    p.chameleon = s->getChameleon();
    if (p.chameleon) {
        QString missing;
        p.obfuscationKey = s->obfuscationKey(&missing);
        if (p.obfuscationKey.isEmpty())
            throw Error(ZV_HERE, Error::VPNConfigInvalid, missing);
    }
    p.proxy = s->getEnableProxy() && s->getEnableProxyOVPN();
    const bool proxyAuth = p.proxy && s->getProxyEnableAuth();
    QString login, password;
    if (p.proxy) {
        p.proxyHost = s->getProxyHost();
        p.proxyPort = s->getProxyPort();
    }
    if (proxyAuth) {
        p.proxyAuthPath = proxyAuthPath;
        login = s->getProxyAuthLogin();
        password = s->getProxyAuthPwd();
        if (!OvpnConfigWriter::isSingleLine(login) || !OvpnConfigWriter::isSingleLine(password))
            throw Error(ZV_HERE, Error::VPNConfigInvalid, QStringLiteral("Proxy login or password holds a line break"));
    }
    OvpnConfigWriter::validate(p);

    const QString stored = ConfigsManager::readConfig(server->nameEn());
    const QByteArray text = OvpnConfigWriter::build(stored, p).toUtf8();

    m_filesWritten = true;
    if (proxyAuth) {
        if (!writePrivateFile(proxyAuthPath, login.toUtf8() + '\n' + password.toUtf8())) {
            LogsWriter::writeLog(QStringLiteral("Auth file not opened, using proxy without file"));
            p.proxyAuthPath.clear();
        }
    }

    // It holds the client key: readable by its owner only.
    if (!writePrivateFile(currentConfigPath, text)) {
        qDebug() << "serverConfig.open(QIODevice::ReadOnly )";
        return;
    }
    qInfo() << "Created temporary config in order to connect to OpenVPN server";
}

void OvpnConnection::connect()
{
    m_lastExitCode = 0;
    if (m_adapter)
        m_adapter->setMetricToLowest();

    if (!m_managementServer->listen(QHostAddress::LocalHost, 0)) {
        qCritical() << "Management socket listen error:" << m_managementServer->errorString();
        emit errorOccurred(Error(ZV_HERE, Error::OpenVPNManagementListenError, m_managementServer->errorString()));
    }
    m_managementPort = m_managementServer->serverPort();
    const QString port = QString::number(m_managementPort);

    try {
        m_adapter = AppContext::instance()->tapAdapter();
    } catch (const Error&) {
        // Nothing starts: leave no listener and no credentials behind.
        m_managementServer->close();
        removeRunFiles();
        throw;
    }
    qDebug() << "OpenVPN IP" << "127.0.0.1" << " Port: " << port;
    qDebug() << "Program absolute path" << QDir::currentPath() << "Current server path: " << currentConfigPath;
    // openvpn takes the last of an option it is given twice: the program's come after the configuration.
    const QStringList arguments{"--cd", QDir(configsWinDir).absolutePath(),
                                "--config", currentConfigName,
                                "--verb", "4",
                                "--dev-node", m_adapter ? m_adapter->devNode() : QString(),
                                // Built-in commands only: no line of ours runs a script.
                                "--script-security", "1",
                                "--log", openvpnLogPath,
                                "--route-delay", "2",
                                "--management", "127.0.0.1", port,
                                "--management-hold",
                                "--management-client",
                                "--management-query-passwords",
                                "--remap-usr1", "SIGTERM"};

    // This run's log starts empty, so a copy never repeats an earlier run's lines.
    QFile::remove(openvpnLogPath);
    m_logPos = 0;
    watchLog();

    qInfo() << "Start openvpn connection..";
    m_process->setProgram(openvpnExePath);
    m_process->setArguments(arguments);
    setCurrentState(ConnectionController::Connecting);
    m_runActive = true;
    m_filesWritten = true;
    m_process->start(QIODevice::ReadOnly);
    m_process->closeWriteChannel();

    queueCommand("state on");
    queueCommand("bytecount 5");
    queueCommand("hold release");
}

// Asks openvpn to leave over the management socket and starts the timer as a fallback, for when
// the command is not delivered or not obeyed. The call returns before the process has ended;
// disconnected() follows from endRun().
void OvpnConnection::disconnect()
{
    if (m_openVpnState >= Exiting || !m_runActive)
        return;
    // A repeated call does not restart the timer, so it cannot put off TERM and the kill.
    if (!m_terminateTimer.isActive()) {
        m_terminateTimer.setProperty("killNext", false);
        m_terminateTimer.start();
    }
    queueCommand("signal SIGTERM");
}

bool OvpnConnection::isOwnProcess(QTcpSocket* socket) const
{
    // The started notification may come after the connection: the process id is known at once.
    if (m_process->state() == QProcess::NotRunning || m_process->processId() <= 0)
        return false;
    const auto pid = static_cast<std::uint32_t>(m_process->processId());
    // Only the started process's connections are read: the peer must be one of them.
    std::vector<winapi::MIB_TCPROW_OWNER_PID> table;
    if (winapi::GetProcessTcpTable(pid, &table) != winapi::ERROR_SUCCESS)
        return false;
    // The rows are seen from openvpn's side, so the ends are crossed. If we listen on 50000 and
    // openvpn connects from 50001, its row has local port 50001 and remote port 50000, while our
    // socket has peer port 50001 and local port 50000.
    for (const auto& row : table) {
        if (row.LocalPort == socket->peerPort() && row.LocalAddr == socket->peerAddress()
            && row.RemotePort == socket->localPort() && row.RemoteAddr == socket->localAddress())
            return true;
    }
    qWarning() << "Management peer is not a connection of process" << pid;
    return false;
}

void OvpnConnection::managementConnected()
{
    while (QTcpSocket* socket = m_managementServer->nextPendingConnection()) {
        if (m_managementSocket || !isOwnProcess(socket)) {
            qWarning() << "Refusing a management connection that is not from our openvpn process, port"
                       << socket->peerPort();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_managementSocket = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_managementServer->close();
        // openvpn has read its configuration before it answers: the client key need not stay on disk.
        QFile::remove(currentConfigPath);
        QObject::connect(socket, &QTcpSocket::readyRead, this, &OvpnConnection::managementReadyRead);
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, &OvpnConnection::managementBytesWritten);
        QObject::connect(socket, &QTcpSocket::readChannelFinished, this, &OvpnConnection::managementReadFinished);
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, &OvpnConnection::onErrorOccured);
        managementReadyRead();
        flushQueue();
    }
}

void OvpnConnection::queueCommand(const QByteArray& command)
{
    m_writeQueue += command + '\n';
    flushQueue();
}

// m_writeQueue keeps bytes until the socket confirms them, and m_handedToSocket counts those at
// its front that were already given to write(). With "state on" and its break handed over (9
// bytes) and "bytecount 5" queued after it (12 bytes), mid(9) yields only the 12 new ones.
void OvpnConnection::flushQueue()
{
    if (!m_managementSocket || m_managementSocket->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray pending = m_writeQueue.mid(int(m_handedToSocket));
    if (pending.isEmpty())
        return;
    const qint64 n = m_managementSocket->write(pending);
    if (n < 0) {
        emit errorOccurred(Error(ZV_HERE, Error::OpenVPNManagementWriteError, m_managementSocket->errorString()));
        return;
    }
    m_handedToSocket += n;
}

// Confirmed bytes leave the front of the queue, and the count of handed bytes drops by the same
// amount, so both keep describing the same position. The limits keep either from going below zero.
void OvpnConnection::managementBytesWritten(qint64 bytes)
{
    const int n = int(qMin<qint64>(bytes, m_writeQueue.size()));
    m_writeQueue.remove(0, n);
    m_handedToSocket = qMax<qint64>(0, m_handedToSocket - n);
    flushQueue();
}

// A read may end in the middle of a line; the reader keeps that part until more data completes it
// or processRest() takes it.
void OvpnConnection::managementReadyRead()
{
    if (!m_managementSocket)
        return;
    const QStringList lines = m_reader.feed(m_managementSocket->readAll());
    for (const QString& line : lines)
        processLine(line);
}

// The peer has closed its side: what is still buffered is read first, since it may complete the
// line that processRest() would otherwise take as unfinished.
void OvpnConnection::managementReadFinished()
{
    managementReadyRead();
    processRest();
}

void OvpnConnection::processRest()
{
    // A last line without its line break.
    if (m_reader.hasRest()) {
        const QString rest = m_reader.takeRest();
        if (!rest.isEmpty())
            processLine(rest);
    }
}

void OvpnConnection::setOpenVpnState(OpenVpnState state)
{
    if (state == m_openVpnState)
        return;
    m_openVpnState = state;
    emit stateChanged();
}

void OvpnConnection::processLine(const QString& line)
{
    const OvpnManagementMessage m = OvpnManagementParser::parse(line);
    switch (m.kind) {
    case OvpnManagementMessage::State: {
        // The enumeration runs one ahead of the parser's index: index 0 becomes the state with
        // value 1.
        const auto state = static_cast<OpenVpnState>(m.stateIndex + 1);
        // Reported before the state changes, so receivers know the cause when stateChanged()
        // arrives.
        if (state == Exiting && m.stateDescription() == QLatin1String("tls-error"))
            emit errorOccurred(Error(ZV_HERE, Error::OpenVPNTLSHandshakeError));
        setOpenVpnState(state);
        if (state == Connected) {
            LogsWriter::writeLog(QStringLiteral("OpenVPN connection is connected"));
            setCurrentState(ConnectionController::Connected);
            emit connected();
        }
        break;
    }
    case OvpnManagementMessage::BadState:
        qWarning() << "Unrecognized OpenVPN state:" << masked(m.payload);
        break;
    case OvpnManagementMessage::Hold:
        // openvpn stays idle after each hold notice until it is released, so every notice gets an
        // answer, not just the one foreseen in connect().
        queueCommand("hold release");
        break;
    case OvpnManagementMessage::ByteCount:
        // Sent bytes come first and received bytes second; receivers depend on this order.
        emit bytesCountChanged(QList<quint64>{m.bytesOut, m.bytesIn});
        break;
    default:
        break;
    }
}

void OvpnConnection::onErrorOccured()
{
    if (!m_managementSocket)
        return;
    qCritical() << "Management socket error:" << m_managementSocket->errorString();
    // Ten errors are tolerated; the eleventh resets the counter and ends the run.
    if (++m_socketErrorCount > 10) {
        m_socketErrorCount = 0;
        qWarning() << "Can't connect to openvpn process!";
        disconnect();
    }
}

// After a crash QProcess also emits finished(). By then onProcessErrorOccured() has ended the run,
// and this check keeps disconnected() from being emitted twice.
void OvpnConnection::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_runActive)
        return;
    endRun(exitCode, exitStatus);
}

void OvpnConnection::onProcessErrorOccured(QProcess::ProcessError error)
{
    // Taken before anything else, because the logging below may change the system's last error
    // code.
    const SystemError last(ZV_HERE);
    qWarning() << "Process error:" << processErrorName(error) << m_process->errorString();
    qWarning() << "Possible last error code:" << last;
    // A process that failed to start emits no finished(), so the run has to be ended from here.
    // Other errors, such as a failed read or write, are only logged and leave the run active.
    if (error == QProcess::FailedToStart || error == QProcess::Crashed) {
        // The crash is followed by the process's end; the run ends once.
        if (!m_runActive)
            return;
        emit errorOccurred(Error(ZV_HERE, error == QProcess::FailedToStart ? Error::OpenVPNProcessFailedToStart
                                                                           : Error::OpenVPNProcessCrashed));
        endRun(0, QProcess::CrashExit);
        return;
    }
    qCritical() << "Process error:" << m_process->errorString();
}

void OvpnConnection::endRun(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Cleared first: the lines read below emit signals, and a receiver that calls disconnect() in
    // response then returns at once instead of starting the timer again.
    m_runActive = false;
    qInfo() << "OpenVPN process finished" << exitCode
            << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(exitStatus) << m_process->errorString();
    // openvpn's last words (">STATE:...,EXITING,tls-error") may still wait in the socket when the
    // process end is reported first; the peer is gone, so this returns at once.
    if (m_managementSocket) {
        managementReadyRead();
        // The body is empty because waitForReadyRead() emits readyRead, whose slot does the
        // reading. The loop ends when the socket disconnects or nothing arrives for 50 ms.
        while (m_managementSocket && m_managementSocket->state() == QAbstractSocket::ConnectedState
               && m_managementSocket->waitForReadyRead(50)) {
        }
        processRest();
    }
    m_terminateTimer.stop();
    // Takes the last line even without a line break, since no further change will complete it.
    copyLog(true);
    // removePaths() logs a warning when given an empty list.
    if (!m_logWatcher.files().isEmpty())
        m_logWatcher.removePaths(m_logWatcher.files());
    if (!m_logWatcher.directories().isEmpty())
        m_logWatcher.removePaths(m_logWatcher.directories());
    removeRunFiles();
    if (m_managementSocket) {
        // Its signals are cut off before abort(), which would otherwise call back into this
        // object. deleteLater() leaves the deletion to the event loop, in case the socket is still
        // in the middle of a signal.
        m_managementSocket->disconnect(this);
        m_managementSocket->abort();
        m_managementSocket->deleteLater();
        m_managementSocket = nullptr;
    }
    // Still listening when openvpn ended without ever connecting.
    m_managementServer->close();
    // Commands left unsent must not reach the process of the next run.
    m_writeQueue.clear();
    m_handedToSocket = 0;
    // The exit code and the state are set before disconnected() is emitted, so a receiver sees the
    // finished run's values and can start another from there.
    m_lastExitCode = exitCode;
    setCurrentState(ConnectionController::Disconnected);
    emit disconnected();
}

// The flag makes a second call do nothing until createTempConfig() or connect() sets it again.
void OvpnConnection::removeRunFiles()
{
    if (!m_filesWritten)
        return;
    QFile::remove(currentConfigPath);
    QFile::remove(proxyAuthPath);
    m_filesWritten = false;
}

void OvpnConnection::watchLog()
{
    const QFileInfo info(openvpnLogPath);
    if (info.exists()) {
        if (!m_logWatcher.files().contains(info.absoluteFilePath()))
            m_logWatcher.addPath(info.absoluteFilePath());
    } else {
        // Not there yet (a first run): wait for openvpn to create it.
        const QString dir = info.absolutePath();
        if (!m_logWatcher.directories().contains(dir))
            m_logWatcher.addPath(dir);
    }
}

// Copies what openvpn has added since the last call, with m_logPos as the byte position reached.
// The file is opened anew each time, so no handle stays on it between changes.
void OvpnConnection::copyLog(bool all)
{
    if (!QFileInfo::exists(openvpnLogPath))
        return;
    QFile logFile(openvpnLogPath);
    if (!logFile.open(QIODevice::ReadOnly)) {
        qDebug() << "Cannot open log ovpn file to read!!!!";
        return;
    }
    // A file shorter than the position was truncated or replaced, so it is read from its
    // beginning.
    if (logFile.size() < m_logPos)
        m_logPos = 0;
    logFile.seek(m_logPos);
    QByteArray data = logFile.readAll();
    logFile.close();
    // Only whole lines; the rest waits for the next change (or the end of the run).
    const int end = all ? data.size() : data.lastIndexOf('\n') + 1;
    // With "a\nbc" the last break is at 1, so end is 2: "a" is logged, the position moves by 2 and
    // "bc" is read again next time. Without any break end is 0 and nothing is logged.
    data.truncate(end);
    m_logPos += end;
    const QList<QByteArray> lines = data.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // The piece after a final line break is no line of its own; empty lines further up are
        // kept.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        LogsWriter::writeLog(masked(QString::fromLocal8Bit(line)), LogsWriter::OpenVpnLog);
    }
}

// The check for an empty code matters, because replacing an empty string would put the asterisks
// between all the characters.
QString OvpnConnection::masked(QString text) const
{
    // The access code names the client files, which openvpn prints at high verbosity.
    if (!m_code.isEmpty())
        text.replace(m_code, QStringLiteral("***"));
    return text;
}

// With "--log" openvpn writes to its file, so little is expected here beyond what it prints before
// that option takes effect. Reading also empties QProcess's buffer.
void OvpnConnection::readStandardOutput()
{
    qDebug().noquote() << masked(QString::fromLocal8Bit(m_process->readAllStandardOutput()));
}

void OvpnConnection::readStandardError()
{
    qDebug().noquote() << masked(QString::fromLocal8Bit(m_process->readAllStandardError()));
}

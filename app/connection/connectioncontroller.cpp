#include "connection/connectioncontroller.h"

#include "core/appcontext.h"
#include "core/appstate.h"
#include "core/appsettings.h"
#include "connection/connection.h"
#include "connection/l2tp/l2tpconnection.h"
#include "core/logswriter.h"
#include "connection/openvpn/ovpnconnection.h"
#include "catalogue/vpnserver.h"

#include <QDebug>
#include <QPointer>
#include <QMetaEnum>

namespace {

QString enumName(int value, const QMetaEnum& e)
{
    // valueToKey() gives null for a value without a name of its own, such as 3, the sum of Auto
    // and OpenVPNTCP; the number is shown then.
    const char* key = e.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

QString typeName(int type)
{
    return enumName(type, QMetaEnum::fromType<ConnectionController::ConnectType>());
}

QString stateName(int state)
{
    return enumName(state, QMetaEnum::fromType<ConnectionController::State>());
}

int effectiveType(int attemptType)
{
    // Takes the Auto bit off, so 5 becomes 4 (OpenVPNUDP). Bare Auto stays 1, which startAttempt()
    // needs to step to the first type.
    return attemptType == ConnectionController::Auto ? int(ConnectionController::Auto)
                                                      : (attemptType & ~int(ConnectionController::Auto));
}

} // namespace

ConnectionController::ConnectionController(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    m_currentConType = static_cast<ConnectType>(AppSettings::instance()->getTypeCon());
    m_attemptType = m_currentConType;
}

ConnectionController::~ConnectionController()
{
    qDebug() << "Exit delete connectContr;";
}

int ConnectionController::secondsFromStart() const
{
    // Counted by the wall clock from the last successful connect, and 0 before the first one, as
    // secsTo() gives 0 for an invalid time.
    return int(m_startTime.secsTo(QDateTime::currentDateTime()));
}

void ConnectionController::setCurrentSelectedIP(const QString& ip)
{
    if (ip == m_currentSelectedIP)
        return;
    m_currentSelectedIP = ip;
    emit currentSelectedIPChanged();
}

void ConnectionController::setCurrentConType(ConnectType type)
{
    qDebug().noquote() << "Set type connection: " << typeName(type);
    if (type == m_currentConType)
        return;
    // The running connection is left as it is; startAttempt() reads the type for the next one.
    m_currentConType = type;
    m_attemptType = type;
    emit currentConTypeChanged();
}

void ConnectionController::updateNetScan(const Network& network)
{
    if (m_connection)
        m_connection->updateNetScan(network);
}

void ConnectionController::setStatus(State newStatus)
{
    if (newStatus == m_status)
        return;
    qInfo().noquote() << "Connection status changed from" << stateName(m_status) << "to" << stateName(newStatus);
    m_status = newStatus;
    emit statusChanged();
}

void ConnectionController::connect()
{
    if (m_status == Connecting || m_status == Connected) {
        disconnect(Reconnecting);
        return;
    }
    // The pending new attempt starts when the old connection reports its end.
    if (m_status == Reconnecting && m_connection)
        return;
    startAttempt();
}

void ConnectionController::startAttempt()
{
    AppContext::instance()->state().setVpnEnabled(true);
    setStatus(Connecting);
    const QString code = AppSettings::instance()->getCode();

    if (m_attemptType & Auto)
        m_attemptType = effectiveType(m_attemptType) * 2 + 1;
    const int type = effectiveType(m_attemptType);
    qDebug() << "Attempt type:" << typeName(m_attemptType & ~Auto) << (m_attemptType & Auto ? "(Auto)" : "")
             << "effective type:" << typeName(type);

    const Network network = AppContext::instance()->originalNetwork();
    try {
        if (!m_server)
            throw Error(ZV_HERE, Error::Unknown, QStringLiteral("No server selected"));
        if (type == OpenVPNTCP || type == OpenVPNUDP) {
            auto* ovpn = new OvpnConnection(network, this);
            m_connection = ovpn;
            emit connectionChanged();
            ovpn->setCode(code);
            ovpn->setProto(type);
            ovpn->createTempConfig(m_server, QString());
            setCurrentSelectedIP(ovpn->serverIp());
        } else if (type == L2TP || type == PPTP) {
            const QHostAddress address = m_server->service(type == L2TP ? QStringLiteral("l2tp") : QStringLiteral("pptp")).ip;
            auto* l2tp = new L2TPConnection(network, this);
            m_connection = l2tp;
            emit connectionChanged();
            l2tp->setServer(address);
            l2tp->setUsername(code);
            l2tp->setConnType(type);
            l2tp->setPwd(AppSettings::instance()->pptpPwd());
            setCurrentSelectedIP(address.isNull() ? QString() : address.toString());
        } else {
            throw Error(ZV_HERE, Error::Unknown, QStringLiteral("Connection type %1 is not supported").arg(typeName(type)));
        }

        Connection* c = m_connection;
        QObject::connect(c, &Connection::connected, this, &ConnectionController::onConnected, Qt::DirectConnection);
        QObject::connect(c, &Connection::errorOccurred, this, &ConnectionController::errorOccurred, Qt::DirectConnection);
        QObject::connect(c, &Connection::disconnected, this, &ConnectionController::onDisconnected, Qt::DirectConnection);
        QObject::connect(c, &Connection::bytesCountChanged, this, &ConnectionController::bytesToMb, Qt::DirectConnection);

        const QPointer<Connection> attempt(c);
        emit attemptToConnect();
        // Receivers may keep the event loop running (the driver start): the attempt may be over by now.
        if (!attempt || m_connection != c)
            return;
        qDebug() << "Connection:" << c;
        c->connect();
    } catch (const Error& e) {
        failAttempt(e);
    }
}

void ConnectionController::failAttempt(const Error& e)
{
    qWarning() << "Connection attempt failed before it started:" << e;
    // An invalid or missing configuration value is named by the error's text; the code's name
    // alone tells the user nothing.
    const QString reason = e.code() == Error::VPNConfigInvalid && !e.params.value(0).isEmpty() ? e.params.value(0)
                                                                                             : e.errorString();
    LogsWriter::writeLog(QStringLiteral("%1 connection failed: %2").arg(typeLogName(m_attemptType), reason));
    if (m_connection) {
        // The pages follow the current connection: show the error on it.
        // Nothing was started: a connection raises only before its process runs.
        m_connection->reportError(e);
        m_connection->deleteLater();
        m_connection = nullptr;
    }
    endWithoutConnection();
    if (e.code() == Error::L2TPPassIsEmpty)
        emit needPptpPassword();
}

void ConnectionController::endWithoutConnection()
{
    m_attemptType = m_currentConType;
    setCurrentSelectedIP(QString());
    AppContext::instance()->state().setVpnEnabled(false);
    setStatus(Disconnected);
    emit disconnected();
}

void ConnectionController::disconnect(State newState)
{
    setStatus(newState);
    if (m_connection)
        m_connection->disconnect();
    setCurrentSelectedIP(QString());
}

void ConnectionController::onConnected()
{
    if (sender() != m_connection)
        return;
    // A connection that comes up after a disconnect was requested must not turn the status back to
    // Connected.
    if (m_status != Connecting)
        return;
    setStatus(Connected);
    m_startTime = QDateTime::currentDateTime();
    emit startTimeChanged();
    emit connected();
    logConnectionState(m_attemptType, Connected);
}

void ConnectionController::onDisconnected()
{
    // Reports from an attempt that is no longer the current one change nothing.
    if (!m_connection || sender() != m_connection)
        return;
    const State was = m_status;

    // Auto moves on only while the attempt is still wanted: a user's disconnect ends it.
    if ((m_attemptType & Auto) && m_connection->lastExitCode() != 0 && (was == Connecting || was == Connected)) {
        m_connection->deleteLater();
        m_connection = nullptr;
        startAttempt();
        return;
    }

    m_connection->deleteLater();
    m_connection = nullptr;
    logConnectionState(m_attemptType, Disconnected);
    m_attemptType = m_currentConType;

    if (was == Reconnecting) {
        emit disconnected();
        connect();
        return;
    }
    AppContext::instance()->state().setVpnEnabled(false);
    setStatus(Disconnected);
    emit disconnected();
}

void ConnectionController::bytesToMb(const QList<quint64>& bytes)
{
    // sender() is null on a plain call, which is let through; a report from an older connection is
    // dropped.
    if (sender() && sender() != m_connection)
        return;
    QVariantList list;
    for (const quint64 b : bytes)
        list << QVariant::fromValue(float(double(b) / 100000.0));
    m_bytesInOut = list;
    emit bytesInOutChanged();
}

void ConnectionController::errorOccurred() {}

QString ConnectionController::typeLogName(int type)
{
    if (type & Auto) {
        const int bare = type & ~Auto;
        QString name = typeName(bare);
        // Position 7 is just after "OpenVPN": 3 gives "Auto (OpenVPN TCP)", while 9 gives "Auto
        // (L2TP)".
        if (bare == OpenVPNTCP || bare == OpenVPNUDP)
            name.insert(7, QLatin1Char(' '));
        return QStringLiteral("Auto (%1)").arg(name);
    }
    return typeName(type);
}

QString ConnectionController::connectionStateLine(int type, State state)
{
    QString s = stateName(state);
    if (!s.isEmpty())
        s[0] = s.at(0).toLower();
    return QStringLiteral("%1 connection is %2").arg(typeLogName(type), s);
}

void ConnectionController::logConnectionState(int type, State state)
{
    LogsWriter::writeLog(connectionStateLine(type, state));
}

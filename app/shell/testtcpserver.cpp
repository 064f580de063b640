#include "shell/testtcpserver.h"

#include "catalogue/countrymodel.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "connection/connectioncontroller.h"
#include "core/appcontext.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QMetaEnum>
#include <QTcpSocket>

namespace {

// Contains no semicolon, so a formatted time stays a single field in the record that
// afterDisconnected() sends.
const QString kTimeFormat = QStringLiteral("dd.MM.yy hh:mm:ss");

void logSocketError(QAbstractSocket::SocketError error)
{
    // valueToKey() gives null for a value the enum does not list, hence the fallback text.
    const char* name = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
    qDebug() << (name ? name : "UnknownSocketError");
}

} // namespace

TestTcpServer::TestTcpServer(QObject* parent) : QObject(parent), m_connection(new QTcpSocket(this)) {}

TestTcpServer::~TestTcpServer()
{
    // Torn down here, while the object is whole, rather than from the listener's destroyed signal.
    qDebug() << "TCP_Server Destroyed";
    m_server.close();
    delete m_connection;
    m_connection = nullptr;
}

// May be called again: a running listener is left alone, and after a failed listen() the unique
// connections keep the slots from being attached twice.
void TestTcpServer::start()
{
    if (m_server.isListening())
        return;
    qDebug() << "Start connection to TcpSocket...";
    connect(&m_server, &QTcpServer::newConnection, this, &TestTcpServer::newUserTcpConnection, Qt::UniqueConnection);
    connect(&m_server, &QTcpServer::acceptError, this, &TestTcpServer::tcpServerAcceptError, Qt::UniqueConnection);
    if (m_server.listen(QHostAddress(m_host), m_port))
        qDebug() << "Сервер запущен!";
    else
        qDebug() << tr("Unable to start the server: %1.").arg(m_server.errorString());
}

void TestTcpServer::newUserTcpConnection()
{
    qDebug() << "У нас новое соединение!";
    QTcpSocket* next = m_server.nextPendingConnection();
    if (!next)
        return;
    // One client at a time: the newest replaces the old one, whose socket is closed.
    QTcpSocket* old = m_connection;
    // The accepted socket starts as a child of m_server; reparenting ties it to this object, which
    // deletes it in its destructor.
    m_connection = next;
    m_connection->setParent(this);
    // Disconnected before close(), so that closing the old socket cannot call back into this
    // object. Deletion is deferred because the old socket may still have events under way.
    old->disconnect(this);
    old->close();
    old->deleteLater();
    connect(m_connection, &QTcpSocket::readyRead, this, &TestTcpServer::isSocketReadyReaded);
    connect(m_connection, &QAbstractSocket::errorOccurred, this, &TestTcpServer::tcpServerAcceptError);
    qDebug() << "Connected to TcpSocket...";
}

// Serves both the listener and the client socket. It only logs: after an error the socket stays in
// m_connection, and write() checks its state before use.
void TestTcpServer::tcpServerAcceptError(QAbstractSocket::SocketError error)
{
    logSocketError(error);
}

void TestTcpServer::isSocketReadyReaded()
{
    qDebug() << "Is Socket ready readed";
    qDebug() << "Signal is taked";
    // Ignores a signal from any socket but the current one, so a replaced client cannot issue
    // commands.
    if (sender() != m_connection)
        return;
    // Whatever has arrived is taken as one command. The commands compared with == therefore need
    // the exact text, without a trailing newline.
    handleCommand(QString::fromUtf8(m_connection->readAll()));
}

int TestTcpServer::numberedIndex(const QString& t, const QString& word, int size)
{
    // Exactly "<n> <word>", n a plain decimal from 1 to the size of the list it picks from.
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank <= 0 || blank > 9 || t.midRef(blank + 1) != word)
        return -1;
    for (int i = 0; i < blank; ++i) {
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return -1;
    }
    const int n = t.leftRef(blank).toInt();
    return n >= 1 && n <= size ? n - 1 : -1;
}

int TestTcpServer::listSize(const QString& word) const
{
    if (word == QLatin1String("chooseTypeConnection"))
        return connectionTypeOptions;
    const AppContext* context = AppContext::instance();
    const ServersController* servers = context ? context->servContr() : nullptr;
    if (!servers)
        return 0;
    if (word == QLatin1String("chooseManualServer"))
        return servers->selectedServers()->rowCount();
    return servers->countries()->rowCount();
}

bool TestTcpServer::takeNumbered(const QString& t, const QString& word, int* index)
{
    *index = numberedIndex(t, word, listSize(word));
    if (*index >= 0)
        return true;
    // Nothing happens: an index outside the list would pick whatever the page makes of it.
    qWarning() << "Test port command refused:" << t;
    write("ERROR " + word.toUtf8());
    return false;
}

void TestTcpServer::handleCommand(const QString& t)
{
    int index = -1;
    if (t == QLatin1String("ConnectButAuto")) {
        emit toQMLTcpSocketConnectButtonPushed();
    } else if (t == QLatin1String("goSelectServer")) {
        emit toQMLTcpSocketSelectedServerPushed();
        write("ISDONE goSelectServer");
    } else if (t == QLatin1String("BigBlueButton")) {
        emit toQMLTcpSocketBigBlueButtonPushed();
    } else if (t == QLatin1String("ManualyButton")) {
        emit toQMLTcpSocketManualyButtonPushed();
    } else if (t.contains(QLatin1String("GoManualyServerButton"))) {
        if (takeNumbered(t, QStringLiteral("GoManualyServerButton"), &index))
            emit toQML_GoCountryButtonPushed(index);
    } else if (t.contains(QLatin1String("goManualServer"))) {
        qDebug() << "Signal goManualServer is taked";
        qDebug() << "Signal goManualServer is taked: " << t;
        if (takeNumbered(t, QStringLiteral("goManualServer"), &index)) {
            qDebug() << "Number Connection Server: " << index;
            emit toQMLTcpSocManCountryChoose(index);
        }
    } else if (t.contains(QLatin1String("Disconnect"))) {
        qDebug() << "Signal Disconnect is taked";
        emit disconnectSignalTaken();
    } else if (t.contains(QLatin1String("chooseManualServer"))) {
        if (takeNumbered(t, QStringLiteral("chooseManualServer"), &index)) {
            emit toQMLTcpSocManServChoose(index);
            write("ISDONE chooseManualServer");
        }
    } else if (t == QLatin1String("goSettings")) {
        emit toQML_GoToSettings();
    } else if (t == QLatin1String("goExtra")) {
        emit toQML_GoExtra();
    } else if (t == QLatin1String("goMyCodes")) {
        emit toQML_MyCodes();
    } else if (t == QLatin1String("goAutostart")) {
        emit toQML_Autostart();
    } else if (t == QLatin1String("goBack")) {
        emit toQML_Back();
    } else if (t == QLatin1String("goTypeConnection")) {
        emit toQML_OpenTypeConnection();
    } else if (t.contains(QLatin1String("chooseTypeConnection"))) {
        if (takeNumbered(t, QStringLiteral("chooseTypeConnection"), &index))
            emit toQML_ChooseTypeConnection(index);
    } else if (t == QLatin1String("enableDisableKillSwitch")) {
        qDebug() << "Enable killSwitch received";
        emit toQML_EnableDisableKillSwitch();
    }
}

void TestTcpServer::write(const QByteArray& text)
{
    // With no client the text is lost.
    if (m_connection && m_connection->state() == QAbstractSocket::ConnectedState)
        m_connection->write(text);
}

void TestTcpServer::sendConnectSignal()
{
    if (m_connection && m_connection->state() == QAbstractSocket::ConnectedState && m_connection->isWritable())
        write("ISDONE Connected");
}

void TestTcpServer::attemptToConnectSetData()
{
    m_connectTime = QDateTime::currentDateTime().toString(kTimeFormat);
    const AppContext* core = AppContext::instance();
    m_serverIp = core && core->connectContr() ? core->connectContr()->currentSelectedIP() : QString();
    m_publicIp.clear();
}

void TestTcpServer::setPublicIp(const QString& ip)
{
    m_publicIp = ip;
}

void TestTcpServer::afterDisconnected()
{
    m_disconnectTime = QDateTime::currentDateTime().toString(kTimeFormat);
    // Field order is disconnect time, public address, server address, connect time, each closed by
    // a semicolon; an unknown address leaves its field empty. The record is cleared afterwards
    // even if no client was there to receive it.
    write(QStringLiteral("%1;%2;%3;%4;").arg(m_disconnectTime, m_publicIp, m_serverIp, m_connectTime).toUtf8());
    m_publicIp.clear();
    m_serverIp.clear();
    m_connectTime.clear();
}

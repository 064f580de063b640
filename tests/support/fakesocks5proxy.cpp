/*
 * Plays the server side of a SOCKS5 handshake on a loopback port, then joins the client to a
 * loopback target. onClientData is a state machine that consumes one message at a time from a
 * buffer. The stage and the unconsumed bytes are kept as properties of the client socket between
 * reads, so messages may arrive split or several at once. Credentials have to be set before a
 * client greets, because m_user decides which method is chosen.
 */
#include "fakesocks5proxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

namespace zvtest {

namespace {

// Steps of one client connection, stored as an int in its zvStage property. Credentials is skipped
// when no user is set.
enum Stage { Greeting, Credentials, Request, Piped };

// Joins two sockets both ways until either side closes.
void pipeSockets(QTcpSocket* a, QTcpSocket* b)
{
    auto forward = [](QTcpSocket* from, QTcpSocket* to) {
        QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
        QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    };
    forward(a, b);
    forward(b, a);
    // Bytes that arrived before the connections above were made may bring no further readyRead, so
    // they are passed on by hand.
    if (a->bytesAvailable())
        b->write(a->readAll());
    if (b->bytesAvailable())
        a->write(b->readAll());
}

// A connection to host:port, only when the host is a loopback address (or "localhost").
QTcpSocket* connectLoopback(const QString& host, quint16 port, QObject* parent)
{
    // setAddress parses literals and does no name lookup, so "localhost" is mapped here and other
    // names give a null pointer.
    QHostAddress address;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(host) || !address.isLoopback())
        return nullptr;  // tests never reach beyond this machine
    // The socket is returned while still connecting and belongs to parent. The caller learns the
    // outcome from its signals.
    auto* socket = new QTcpSocket(parent);
    socket->connectToHost(address, port);
    return socket;
}

} // namespace

FakeSocks5Proxy::FakeSocks5Proxy(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeSocks5Proxy::onNewConnection);
}

bool FakeSocks5Proxy::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

void FakeSocks5Proxy::requireCredentials(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

void FakeSocks5Proxy::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setProperty("zvStage", int(Greeting));
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onClientData(client); });
    }
}

void FakeSocks5Proxy::onClientData(QTcpSocket* client)
{
    QByteArray buffer = client->property("zvBuffer").toByteArray() + client->readAll();
    auto stage = Stage(client->property("zvStage").toInt());
    auto need = [&buffer](int n) { return buffer.size() >= n; };
    auto fail = [client](const QByteArray& reply) {
        client->write(reply);
        client->disconnectFromHost();
    };

    // Each pass consumes one whole message, or breaks with the partial one left in the buffer.
    for (;;) {
        if (stage == Greeting) {
            // The second byte counts the methods offered: 05 02 00 02 needs four bytes and offers
            // 00 and 02.
            if (!need(2) || !need(2 + quint8(buffer[1])))
                break;
            const QByteArray methods = buffer.mid(2, quint8(buffer[1]));
            buffer.remove(0, 2 + methods.size());
            // 0x00 means no authentication and 0x02 user name and password. The reply 0xff tells
            // the client that no offered method will do.
            const char wanted = m_user.isEmpty() ? 0x00 : 0x02;
            if (!methods.contains(wanted))
                return fail(QByteArray("\x05\xff", 2));
            client->write(QByteArray("\x05", 1) + wanted);
            stage = m_user.isEmpty() ? Request : Credentials;
        } else if (stage == Credentials) {
            if (!need(2))
                break;
            const int userLength = quint8(buffer[1]);
            // The password length follows the user name, so it may be read only after the first
            // test. For "ab" and "xyz" it is at index 4 and the message takes 3 + 2 + 3 = 8 bytes.
            if (!need(3 + userLength) || !need(3 + userLength + quint8(buffer[2 + userLength])))
                break;
            const QString user = QString::fromUtf8(buffer.mid(2, userLength));
            const int passLength = quint8(buffer[2 + userLength]);
            const QString pass = QString::fromUtf8(buffer.mid(3 + userLength, passLength));
            buffer.remove(0, 3 + userLength + passLength);
            // Recorded before the comparison, so lastUser also shows a rejected name.
            m_lastUser = user;
            if (user != m_user || pass != m_password)
                return fail(QByteArray("\x01\x01", 2));
            client->write(QByteArray("\x01\x00", 2));
            stage = Request;
        } else if (stage == Request) {
            // Five bytes reach the address type and the first address byte, which is the length
            // when the address is a name.
            if (!need(5))
                break;
            const char type = buffer[3];
            QString host;
            int addressEnd = 0;
            if (type == 0x01) {
                addressEnd = 8;
                if (!need(addressEnd + 2))
                    break;
                host = QHostAddress(qFromBigEndian<quint32>(buffer.constData() + 4)).toString();
            } else if (type == 0x03) {
                // For "localhost" the length is 9, so the port starts at index 14 and the request
                // takes 16 bytes.
                addressEnd = 5 + quint8(buffer[4]);
                if (!need(addressEnd + 2))
                    break;
                host = QString::fromLatin1(buffer.mid(5, quint8(buffer[4])));
            } else if (type == 0x04) {
                addressEnd = 20;
                if (!need(addressEnd + 2))
                    break;
                host = QHostAddress(reinterpret_cast<const quint8*>(buffer.constData() + 4)).toString();
            } else {
                // The explicit size is needed because the literal holds zero bytes, which would
                // otherwise end the reply early.
                return fail(QByteArray("\x05\x08\x00\x01\0\0\0\0\0\0", 10));
            }
            const quint16 port = qFromBigEndian<quint16>(buffer.constData() + addressEnd);
            buffer.remove(0, addressEnd + 2);
            QTcpSocket* upstream = connectLoopback(host, port, client);
            if (!upstream)
                return fail(QByteArray("\x05\x02\x00\x01\0\0\0\0\0\0", 10));
            ++m_connections;
            stage = Piped;
            // The handshake must not read any more. What the client sends while the target
            // connects stays in its socket until pipeSockets moves it.
            disconnect(client, &QTcpSocket::readyRead, this, nullptr);
            // The order keeps the stream intact: the success reply, then the bytes that followed
            // the request, then whatever the sockets hold.
            connect(upstream, &QTcpSocket::connected, client, [client, upstream, buffer] {
                client->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
                upstream->write(buffer);
                pipeSockets(client, upstream);
            });
            connect(upstream, &QTcpSocket::errorOccurred, client,
                    [fail] { fail(QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10)); });
            return;
        } else {
            return;
        }
    }
    // Reached when the next message is incomplete. Stage and bytes are saved together so that the
    // next readyRead resumes at the same point.
    client->setProperty("zvBuffer", buffer);
    client->setProperty("zvStage", int(stage));
}

} // namespace zvtest

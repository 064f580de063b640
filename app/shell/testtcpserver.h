#pragma once
#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// The local UI test-automation port: short text commands in, signals the pages act on as if clicked;
// connection events back to the client as text. Listens on loopback only, and only after start().
class TestTcpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 2638;

    explicit TestTcpServer(QObject* parent = nullptr);
    ~TestTcpServer() override;

    bool isListening() const { return m_server.isListening(); }

    // The options of the connection-type dialog: Auto, OpenVPN, L2TP, PPTP.
    static constexpr int connectionTypeOptions = 4;
    // The index t names for a numbered command "<n> <word>" (n from 1 to size), or -1.
    static int numberedIndex(const QString& t, const QString& word, int size);

public slots:
    void start();
    void sendConnectSignal();
    void attemptToConnectSetData();
    void afterDisconnected();
    void setPublicIp(const QString& ip);

signals:
    void toQMLTcpSocketConnectButtonPushed();
    void toQMLTcpSocketSelectedServerPushed();
    void toQMLTcpSocketBigBlueButtonPushed();
    void toQMLTcpSocketManualyButtonPushed();
    void toQMLTcpSocManCountryChoose(int numberConServer);
    void toQMLTcpSocManServChoose(int numberConServer);
    void toQML_OpenTypeConnection();
    void toQML_ChooseTypeConnection(int numberConServer);
    void toQML_EnableDisableKillSwitch();
    void disconnectSignalTaken();
    void toQML_GoCountryButtonPushed(int numberConServer);
    void toQML_GoToSettings();
    void toQML_GoExtra();
    void toQML_MyCodes();
    void toQML_Autostart();
    void toQML_Back();

private slots:
    void newUserTcpConnection();
    void isSocketReadyReaded();
    void tcpServerAcceptError(QAbstractSocket::SocketError error);

private:
    void handleCommand(const QString& t);
    // How many entries the list the numbered command picks from has now.
    int listSize(const QString& word) const;
    // False, after an "ERROR <word>" reply, when t names no entry of the list.
    bool takeNumbered(const QString& t, const QString& word, int* index);
    void write(const QByteArray& text);

    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = defaultPort;
    QTcpServer m_server;
    QTcpSocket* m_connection; // the one served; an unconnected socket until a client comes
    QString m_connectTime;
    QString m_serverIp;
    QString m_publicIp;
    QString m_disconnectTime;
};

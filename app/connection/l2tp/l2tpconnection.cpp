#include "connection/l2tp/l2tpconnection.h"

#include "connection/l2tp/l2tpwinhelper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "network/winnetworkadapter.h"

#include <QDebug>

#include <vector>

namespace {

constexpr int kMaxConnections = 20;
constexpr std::uint32_t kErrorTextChars = 256;

// Runs on a thread of the Remote Access Service: only records the report and hands it on, with the
// number of the dial it belongs to (a late report of an earlier dial must not be taken for the new one's).
std::uint32_t rasDialFunc(quintptr dial, std::uint32_t, winapi::HRASCONN, std::uint32_t, winapi::RASCONNSTATE step,
                          winapi::Status error, winapi::Status)
{
    QString text;
    if (error)
        winapi::RasGetErrorString(error, &text, kErrorTextChars);
    qDebug() << "Current step" << step << "error" << error << text;
    L2TPWinHelper::instance()->report(dial, step, error);
    return 1;
}

} // namespace

L2TPConnection::L2TPConnection(const Network& network, QObject* parent) : Connection(network, parent)
{
    // Queued on purpose: report() emits on the service's thread, while the slot touches
    // m_currentState and m_rasConn without a lock and so must run in this object's event loop. A
    // report can therefore arrive after its dial has ended, which m_dial guards against.
    QObject::connect(L2TPWinHelper::instance(), &L2TPWinHelper::internalStateChanged, this,
                     &L2TPConnection::onRasInternalStateChanged, Qt::QueuedConnection);
    QObject::connect(this, &Connection::connected, this, &L2TPConnection::initializeNetstatBytesSended);
    QObject::connect(this, &Connection::disconnected, this, &L2TPConnection::clearBytesAfterDisconnect);
    QObject::connect(this, &L2TPConnection::errorOccurred, this,
                     [](const QString& text) { qDebug() << "ERROR:" << text; });
}

// Calls hangUp(false) and not disconnect(), so no signal goes out from an object that is being
// destroyed.
L2TPConnection::~L2TPConnection()
{
    // Leaving while dialled (the program's exit) must not leave the link or the entry with its key behind.
    if (m_currentState == ConnectionController::Connecting || m_currentState == ConnectionController::Connected)
        hangUp(false);
}

// An unchanged value emits nothing, so a two-way binding on the property settles instead of
// looping.
void L2TPConnection::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void L2TPConnection::setPwd(const QString& pwd)
{
    if (pwd == m_pwd)
        return;
    m_pwd = pwd;
    emit pwdChanged();
}

// Takes any number; prepareConnection() later refuses one that is neither L2TP nor PPTP.
void L2TPConnection::setConnType(int type)
{
    if (type == m_connType)
        return;
    m_connType = type;
    emit connTypeChanged();
}

bool L2TPConnection::isConnecting()
{
    return m_currentState == ConnectionController::Connecting;
}

std::shared_ptr<NetworkAdapter> L2TPConnection::tapAdapter()
{
    // The dialled link's traffic runs on its PPP interface, which Windows names after the entry; the TAP
    // adapter carries nothing, so the kill switch's adapter permit must name the PPP interface.
    if (m_currentState == ConnectionController::Connecting || m_currentState == ConnectionController::Connected) {
        try {
            // The PPP interface may not exist yet while the dial is negotiating. An empty list or
            // a failed read falls through to the TAP adapter.
            const QList<std::shared_ptr<NetworkAdapter>> ppp = getAllNetworkAdapters(m_entryName);
            if (!ppp.isEmpty())
                return ppp.first();
        } catch (const Error& e) {
            qWarning() << "Cannot read the adapters for the dialled link:" << e;
        }
    }
    return m_adapter;
}

bool L2TPConnection::prepareConnection()
{
    if (m_connType != ConnectionController::L2TP && m_connType != ConnectionController::PPTP)
        return false;
    qDebug() << "Preparing the RAS entry" << m_entryName << "for" << m_server.toString();
    if (m_pwd.isEmpty())
        throw Error(ZV_HERE, Error::L2TPPassIsEmpty);
    if (m_entryName.isEmpty() || m_server.isNull() || m_username.isEmpty()) {
        emit errorOccurred(QStringLiteral("not all parameters was initialized"));
        return false;
    }
    if (isConnecting())
        return false;
    m_adapter = AppContext::instance()->tapAdapter();
    if (m_connType == ConnectionController::L2TP) {
        QString missing;
        m_preSharedKey = AppSettings::instance()->l2tpPresharedKey(&missing);
        // Raised like the other failures before the dial, so the program's log names the value.
        if (m_preSharedKey.isEmpty())
            throw Error(ZV_HERE, Error::VPNConfigInvalid, missing);
    }
    setupRasEntry();
    return true;
}

// Writes the entry that RasDial later finds by m_entryName. The L2TP key needs a second call,
// since credentials can be stored only for an entry that exists.
void L2TPConnection::setupRasEntry()
{
    winapi::RASENTRYW entry;
    entry.dwSize = winapi::RASENTRYW_SIZE;
    // RemoteDefaultGateway sends the machine's default route into the link; the last two flags
    // demand CHAP or MS-CHAPv2 for the login.
    entry.dwfOptions = winapi::RASEO_RemoteDefaultGateway | winapi::RASEO_SecureLocalFiles | winapi::RASEO_RequireCHAP
                       | winapi::RASEO_RequireMsCHAP2;
    entry.dwfOptions2 = winapi::RASEO2_DontNegotiateMultilink | winapi::RASEO2_UsePreSharedKey
                        | winapi::RASEO2_UseGlobalDeviceSettings | winapi::RASEO2_ReconnectIfDropped;
    entry.dwfNetProtocols = winapi::RASNP_Ip;
    entry.dwFramingProtocol = winapi::RASFP_Ppp;
    entry.dwType = winapi::RASET_Vpn;
    // With encryption required, a server that offers none makes the dial fail instead of giving an
    // unencrypted link.
    entry.dwEncryptionType = winapi::ET_Require;
    entry.dwDialMode = winapi::RASEDM_DialAll;
    // Naming a single protocol keeps the service from falling back to another one.
    entry.dwVpnStrategy = m_connType == ConnectionController::PPTP ? winapi::VS_PptpOnly : winapi::VS_L2tpOnly;
    entry.dwRedialCount = 1;
    entry.dwRedialPause = 0;
    entry.szLocalPhoneNumber = m_server.toString();
    entry.szDeviceType = QStringLiteral("vpn");
    entry.szDeviceName = QStringLiteral("vpn");

    // RAS returns its error; the thread's last error says nothing about the call.
    winapi::Status result =
        winapi::RasSetEntryProperties(QString(), m_entryName, entry, winapi::RASENTRYW_SIZE, nullptr, 0);
    if (result != winapi::ERROR_SUCCESS) {
        emit errorOccurred(QStringLiteral("Error while setting RasSetEntryProperties, error code: %1").arg(result));
        return;
    }
    if (m_connType != ConnectionController::L2TP)
        return;
    // dwMask says what szPassword means here: the pre-shared key, not the user's password, which
    // travels in the dial parameters of connect().
    winapi::RASCREDENTIALSW credentials;
    credentials.dwSize = winapi::RASCREDENTIALSW_SIZE;
    credentials.dwMask = winapi::RASCM_PreSharedKey;
    credentials.szPassword = m_preSharedKey;
    result = winapi::RasSetCredentials(QString(), m_entryName, credentials, false);
    if (result != winapi::ERROR_SUCCESS)
        emit errorOccurred(QStringLiteral("Error while setting RasSetCredentials, error code: %1").arg(result));
}

void L2TPConnection::connect()
{
    if (!prepareConnection()) {
        // Nothing was dialled: the attempt is over, so the controller does not wait for it.
        if (!isConnecting() && m_currentState != ConnectionController::Connected)
            emit disconnected();
        return;
    }
    setCurrentState(ConnectionController::Connecting);
    winapi::RASDIALPARAMSW params;
    params.dwSize = winapi::RASDIALPARAMSW_SIZE;
    params.szEntryName = m_entryName;
    params.szUserName = m_username;
    params.szPassword = m_pwd;
    m_rasConn = nullptr;
    m_dial = L2TPWinHelper::instance()->beginDial();
    params.dwCallbackId = quintptr(m_dial);
    const winapi::Status result = winapi::RasDial(nullptr, QString(), params, 2, rasDialFunc, &m_rasConn);
    if (result != winapi::ERROR_SUCCESS)
        failDial(result);
}

// Suppose dial 4 is hung up with a report still queued: m_dial is 0 at first and 5 after the next
// dial, so the report stamped 4 is dropped in both cases.
void L2TPConnection::onRasInternalStateChanged(quint32 step, quint32 error, quint64 dial)
{
    // Reports of an earlier dial, or of this one after its hang-up, change nothing.
    if (m_dial == 0 || dial != m_dial)
        return;
    if (step == winapi::RASCS_Connected && isConnecting()) {
        setCurrentState(ConnectionController::Connected);
        emit connected();
    }
    // For the log only; a failed status query does not affect the dial.
    if (step == winapi::RASCS_ConnectDevice) {
        winapi::RASCONNSTATUSW status;
        status.dwSize = winapi::RASCONNSTATUSW_SIZE;
        if (winapi::RasGetConnectStatus(m_rasConn, &status) == winapi::ERROR_SUCCESS)
            qDebug() << "Connecting device" << status.szDeviceName << status.szDeviceType << status.szPhoneNumber;
    }
    // Tested before the step, so that a report carrying both an error and RASCS_Disconnected still
    // passes its code on.
    if (error != 0)
        failDial(error);
    else if (step == winapi::RASCS_Disconnected)
        disconnect();
}

// Disconnects first, so that listeners of errorOccurred() find the state already Disconnected. The
// code goes out as bare decimal text, 691 as "691".
void L2TPConnection::failDial(winapi::Status error)
{
    disconnect();
    qDebug() << "retVal connection: " << error;
    emit errorOccurred(QString::number(error));
    LogsWriter::writeLog(QStringLiteral("Error connection PPTP/L2TP, code error: %1. Go to remove file").arg(error));
}

// Does nothing when no dial is up, so a repeated call emits no second disconnected().
void L2TPConnection::disconnect()
{
    if (m_currentState != ConnectionController::Connecting && m_currentState != ConnectionController::Connected)
        return;
    hangUp(true);
    setCurrentState(ConnectionController::Disconnected);
    emit disconnected();
}

void L2TPConnection::hangUp(bool report)
{
    // Cleared before hanging up: reports still queued, or caused by the hang-up itself, no longer
    // match.
    m_dial = 0;
    if (m_rasConn) {
        const winapi::Status result = winapi::RasHangUp(m_rasConn);
        if (result != winapi::ERROR_SUCCESS)
            qDebug() << "RasHangUp:" << result;
        m_rasConn = nullptr;
    }
    std::vector<winapi::RASCONNW> connections(kMaxConnections);
    for (auto& c : connections)
        c.dwSize = winapi::RASCONNW_SIZE;
    std::uint32_t size = kMaxConnections * winapi::RASCONNW_SIZE;
    std::uint32_t count = 0;
    const winapi::Status enumerated = winapi::RasEnumConnections(&connections, &size, &count);
    if (enumerated != winapi::ERROR_SUCCESS && report)
        emit errorOccurred(QStringLiteral("L2TP/PPTP Error occured after, code %1").arg(enumerated));
    // The entry goes on every way out, so its stored key never outlives the attempt.
    const winapi::Status deleted = winapi::RasDeleteEntry(QString(), m_entryName);
    if (deleted != winapi::ERROR_SUCCESS && report)
        emit errorOccurred(QStringLiteral("L2TP/PPTP Error occured after, code %1").arg(deleted));
}

// UniqueConnection keeps a repeated connected() from doubling the polling. The first count comes
// one interval later, after 3000 ms.
void L2TPConnection::initializeNetstatBytesSended()
{
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, &L2TPConnection::getCurrentBytesSended,
                     Qt::UniqueConnection);
    m_statsTimer.start(m_statsInterval);
}

// Emits running totals, sent before received, not the difference since the last tick. A failed
// query skips the tick.
void L2TPConnection::getCurrentBytesSended()
{
    winapi::RAS_STATS stats;
    stats.dwSize = winapi::RAS_STATS_SIZE;
    if (winapi::RasGetConnectionStatistics(m_rasConn, &stats) != winapi::ERROR_SUCCESS)
        return;
    emit bytesCountChanged({quint64(stats.dwBytesXmited), quint64(stats.dwBytesRcved)});
}

// Also runs when connect() emits disconnected() without having dialled; stopping an idle timer
// does no harm.
void L2TPConnection::clearBytesAfterDisconnect()
{
    QObject::disconnect(&m_statsTimer, &QTimer::timeout, this, &L2TPConnection::getCurrentBytesSended);
    m_statsTimer.stop();
}

#include "winapi/ras.h"
#include "winapi/sim/iphlp_control.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/ras_control.h"
#include "winapi/sim/simcore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <optional>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace winapi {

// Empty because nothing is stored behind a handle: HRASCONN carries a number that is looked up in
// Ras::dials and is not dereferenced here.
struct RasConnection
{
};

namespace {

constexpr Status ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr Status ERROR_IPSEC_NEGOTIATION_FAILED = 789; // the security layer's initial negotiation failed
constexpr Status ERROR_VPN_UNREACHABLE = 800;
constexpr Status ERROR_VPN_NOT_RESPONDING = 809;

// The texts Windows gives for the codes the program and its pages meet.
const QHash<Status, QString>& errorTexts()
{
    static const QHash<Status, QString> texts = {
        {PENDING, QStringLiteral("An operation is pending.")},
        {ERROR_BUFFER_TOO_SMALL, QStringLiteral("The buffer is too small.")},
        {ERROR_PORT_DISCONNECTED,
         QStringLiteral("A connection to the remote computer could not be established, so the port used for this "
                        "connection was closed.")},
        {ERROR_CANNOT_OPEN_PHONEBOOK, QStringLiteral("The system could not open the phone book file.")},
        {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, QStringLiteral("The system could not find the phone book entry for this connection.")},
        {ERROR_DISCONNECTION,
         QStringLiteral("The connection was terminated by the remote computer before it could be completed.")},
        {629, QStringLiteral("The connection was closed by the remote computer.")},
        {ERROR_USER_DISCONNECTION, QStringLiteral("The connection was closed by the user.")},
        {ERROR_INVALID_SIZE, QStringLiteral("The structure size is incorrect.")},
        {ERROR_NO_CONNECTION, QStringLiteral("The connection was terminated.")},
        {ERROR_AUTHENTICATION_FAILURE,
         QStringLiteral("The remote connection was denied because the user name and password combination you provided "
                        "is not recognized, or the selected authentication protocol is not permitted on the remote "
                        "access server.")},
        {720, QStringLiteral("A connection to the remote computer could not be established. You might need to change "
                             "the network settings for this connection.")},
        {ERROR_IPSEC_NEGOTIATION_FAILED,
         QStringLiteral("The L2TP connection attempt failed because the security layer encountered a processing error "
                        "during initial negotiations with the remote computer.")},
        {ERROR_VPN_UNREACHABLE,
         QStringLiteral("Unable to establish the VPN connection. The VPN server may be unreachable, or security "
                        "parameters may not be configured properly for this connection.")},
        {ERROR_VPN_NOT_RESPONDING,
         QStringLiteral("The network connection between your computer and the VPN server could not be established "
                        "because the remote server is not responding. This could be because one of the network "
                        "devices (e.g, firewalls, NAT, routers, etc) between your computer and the remote server is "
                        "not configured to allow VPN connections. Please contact your Administrator or your service "
                        "provider to determine which device may be causing the problem.")},
        {868, QStringLiteral("The remote connection was not made because the name of the remote access server did not "
                             "resolve.")},
    };
    return texts;
}

using Clock = std::chrono::steady_clock;

struct Dial
{
    QString entryName;
    QString userName;
    QString password;
    QString phoneNumber;
    std::uint32_t strategy = VS_Default;
    bool keyStored = false;
    QByteArray keyDigest;
    std::optional<sim::SimRasServer> server;
    RasDialFunc notifier = nullptr;
    RasDialFunc2 notifier2 = nullptr;
    quintptr callbackId = 0;
    std::uintptr_t handle = 0;

    std::mutex mutex; // guards what follows
    std::condition_variable wake;
    bool cancelled = false;
    bool quiet = false; // hung up by the machine's reset: no last notification
    RASCONNSTATE state = RASCS_OpenPort;
    Status error = 0;
    bool pppUp = false;
    Clock::time_point connectedAt;
    // endDial() has to join or detach it before the Dial is freed, as destroying a joinable
    // std::thread terminates the program.
    std::thread thread;
};

struct Ras
{
    std::mutex mutex; // guards the servers and the dials
    QHash<QString, sim::SimRasServer> servers;
    std::map<std::uintptr_t, std::shared_ptr<Dial>> dials;
    // Hung up, with their end report still to come.
    std::vector<std::shared_ptr<Dial>> lingering;
    // Only counts up, so the handle of a hung-up dial is not found again, instead of reaching a
    // newer dial.
    std::uintptr_t nextHandle = 0x5000;
};

void hangUpAll(bool quiet);

Ras& ras()
{
    static Ras* r = [] {
        auto* created = new Ras; // outlives static destruction; the dials are ended with the application
        sim::addResetHook([] { sim::clearRas(); });
        return created;
    }();
    return *r;
}

// The application's end ends every dial while Qt is still whole.
void watchApplicationEnd()
{
    static std::once_flag once;
    // The flag is used up only once an application exists, so a call made before that does not
    // lose the registration.
    if (QCoreApplication::instance())
        std::call_once(once, [] { qAddPostRoutine([] { hangUpAll(true); }); });
}

// Made anew for each call, so it follows the working directory, from which the store takes its
// folder.
sim::MachineStore phoneBookStore() { return sim::MachineStore(QStringLiteral("ras")); }

// The entry name goes into the hash, so the same key gives another digest in another entry, and
// storing and comparing must use the same name. The result is hexadecimal text, which fits a JSON
// string.
QByteArray keyDigest(const QString& entryName, const QString& key)
{
    return QCryptographicHash::hash((entryName + QLatin1Char('\n') + key).toUtf8(), QCryptographicHash::Sha256).toHex();
}

// The key names must match those in entryFromJson(). A double holds 32-bit values exactly, and
// dwSize is left out because reading sets it.
QJsonObject entryToJson(const RASENTRYW& e)
{
    return QJsonObject{
        {QStringLiteral("options"), double(e.dwfOptions)},
        {QStringLiteral("options2"), double(e.dwfOptions2)},
        {QStringLiteral("netProtocols"), double(e.dwfNetProtocols)},
        {QStringLiteral("framingProtocol"), double(e.dwFramingProtocol)},
        {QStringLiteral("type"), double(e.dwType)},
        {QStringLiteral("encryptionType"), double(e.dwEncryptionType)},
        {QStringLiteral("dialMode"), double(e.dwDialMode)},
        {QStringLiteral("vpnStrategy"), double(e.dwVpnStrategy)},
        {QStringLiteral("redialCount"), double(e.dwRedialCount)},
        {QStringLiteral("redialPause"), double(e.dwRedialPause)},
        {QStringLiteral("phoneNumber"), e.szLocalPhoneNumber},
        {QStringLiteral("deviceType"), e.szDeviceType},
        {QStringLiteral("deviceName"), e.szDeviceName},
    };
}

RASENTRYW entryFromJson(const QJsonObject& o)
{
    const auto u = [&](const char* key) { return std::uint32_t(o.value(QLatin1String(key)).toDouble()); };
    RASENTRYW e;
    e.dwSize = RASENTRYW_SIZE;
    e.dwfOptions = u("options");
    e.dwfOptions2 = u("options2");
    e.dwfNetProtocols = u("netProtocols");
    e.dwFramingProtocol = u("framingProtocol");
    e.dwType = u("type");
    e.dwEncryptionType = u("encryptionType");
    e.dwDialMode = u("dialMode");
    e.dwVpnStrategy = u("vpnStrategy");
    e.dwRedialCount = u("redialCount");
    e.dwRedialPause = u("redialPause");
    e.szLocalPhoneNumber = o.value(QLatin1String("phoneNumber")).toString();
    e.szDeviceType = o.value(QLatin1String("deviceType")).toString();
    e.szDeviceName = o.value(QLatin1String("deviceName")).toString();
    return e;
}

QJsonObject entries() { return phoneBookStore().read().value(QLatin1String("entries")).toObject(); }

// Hands out shared ownership, so the dial stays valid for the caller even when another thread
// hangs it up meanwhile.
std::shared_ptr<Dial> findDial(HRASCONN handle)
{
    Ras& r = ras();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.dials.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == r.dials.end() ? nullptr : it->second;
}

// Counts every strategy except VS_PptpOnly as L2TP, VS_Default included, the same split as in
// refusal().
QString deviceName(const Dial& d)
{
    return d.strategy == VS_PptpOnly ? QStringLiteral("WAN Miniport (PPTP)") : QStringLiteral("WAN Miniport (L2TP)");
}

// Reads only fields of the dial that were fixed before its thread started, so runDial() calls it
// without holding the dial's mutex.
void setPpp(Dial& d, bool up)
{
    const NET_LUID luid = sim::rasPppInterfaceLuid();
    if (up) {
        sim::SimNetworkInterface itf;
        itf.luid = luid;
        itf.index = luid.NetLuidIndex();
        itf.guid = QUuid(0x5a0b0000u + itf.index, 0x7e11, 0x4c1a, 0x9b, 0x20, 0x52, 0x41, 0x53, 0x50, 0x50, 0x50);
        // Windows names a dialled connection's interface after its phone-book entry.
        itf.alias = d.entryName;
        itf.description = d.entryName;
        itf.type = IF_TYPE_PPP;
        itf.mediaType = NdisMediumWan;
        itf.mtu = 1400;
        itf.ipv4 = sim::SimIpFamily{};
        itf.ipv4->nlMtu = 1400;
        sim::addNetworkInterface(itf);
        const QString client = d.server ? d.server->clientAddress : QString();
        if (!client.isEmpty())
            sim::addUnicastAddress(luid, QHostAddress(client), 32);
    } else {
        sim::removeNetworkInterface(luid);
    }
}

// Waits up to ms; true when the dial was cancelled meanwhile. Called with lock held.
bool waitCancelled(Dial& d, std::unique_lock<std::mutex>& lock, int ms)
{
    if (ms <= 0)
        return d.cancelled;
    // The mutex is released while waiting, so endDial() can set the flag. The predicate covers
    // false wake-ups and a cancel that came before the wait.
    return d.wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return d.cancelled; });
}

// The step at which this server refuses the dial, and why; 0 when it does not.
Status refusal(const Dial& d, RASCONNSTATE step)
{
    // The checks go from no server (809) over the strategy (800) to the key (789), and the first
    // that fails decides. A VS_Default dial counts as L2TP, so a server with l2tp false and pptp
    // true refuses it with 800. They run only if the server's steps contain this step.
    if (step == RASCS_ConnectDevice) {
        if (!d.server)
            return ERROR_VPN_NOT_RESPONDING;
        const bool pptp = d.strategy == VS_PptpOnly;
        if ((pptp && !d.server->pptp) || (!pptp && !d.server->l2tp))
            return ERROR_VPN_UNREACHABLE;
        // PPTP needs no key. For L2TP a server that asks for one compares digests made with the
        // dial's entry name, as the key itself is not stored.
        if (!pptp && !d.server->presharedKey.isEmpty()
            && (!d.keyStored || d.keyDigest != keyDigest(d.entryName, d.server->presharedKey)))
            return ERROR_IPSEC_NEGOTIATION_FAILED;
    }
    if (step == RASCS_Authenticate && d.server) {
        if ((!d.server->userName.isEmpty() && d.server->userName != d.userName)
            || (!d.server->password.isEmpty() && d.server->password != d.password))
            return ERROR_AUTHENTICATION_FAILURE;
    }
    return 0;
}

void notify(Dial& d, RASCONNSTATE step, Status error)
{
    if (d.notifier)
        d.notifier(WM_RASDIALEVENT, step, error);
    if (d.notifier2)
        d.notifier2(d.callbackId, 0, reinterpret_cast<HRASCONN>(d.handle), WM_RASDIALEVENT, step, error, 0);
}

// The dial as the Remote Access Service runs it, on a thread of its own.
void runDial(std::shared_ptr<Dial> d)
{
    const sim::SimRasServer server = d->server.value_or(sim::SimRasServer{});
    QList<RASCONNSTATE> steps = server.steps;
    // No server: nobody answers, and the dial gives up at its device step.
    if (!d->server)
        steps = {RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice};

    // A dial hung up before it was connected reports its end once more, as the user's disconnection.
    const auto endCancelled = [&](std::unique_lock<std::mutex>& lock) {
        if (server.lateEndReportMs > 0)
            d->wake.wait_for(lock, std::chrono::milliseconds(server.lateEndReportMs), [&] { return d->quiet; });
        const bool quiet = d->quiet;
        d->state = RASCS_Disconnected;
        d->error = ERROR_USER_DISCONNECTION;
        lock.unlock();
        if (!quiet)
            notify(*d, RASCS_Disconnected, ERROR_USER_DISCONNECTION);
    };

    std::unique_lock<std::mutex> lock(d->mutex);
    for (int i = 0; i < steps.size(); ++i) {
        if (waitCancelled(*d, lock, server.stepDelayMs))
            return endCancelled(lock);
        const RASCONNSTATE step = steps.at(i);
        Status error = (i == server.failAtStep) ? server.failError : refusal(*d, step);
        d->state = step;
        d->error = error;
        lock.unlock();
        notify(*d, step, error);
        lock.lock();
        if (error)
            return; // the failed dial waits for its hang-up
    }
    if (waitCancelled(*d, lock, server.stepDelayMs))
        return endCancelled(lock);
    lock.unlock();
    setPpp(*d, true);
    lock.lock();
    d->pppUp = true;
    d->state = RASCS_Connected;
    d->error = 0;
    d->connectedAt = Clock::now();
    lock.unlock();
    notify(*d, RASCS_Connected, 0);
    lock.lock();

    const bool dropped = server.dropAfterMs > 0 ? !waitCancelled(*d, lock, server.dropAfterMs)
                                                : (d->wake.wait(lock, [&] { return d->cancelled; }), false);
    d->pppUp = false;
    lock.unlock();
    setPpp(*d, false);
    if (!dropped)
        return; // a connected link that is hung up reports nothing more
    lock.lock();
    d->state = RASCS_Disconnected;
    d->error = server.dropError;
    lock.unlock();
    notify(*d, RASCS_Disconnected, server.dropError);
}

void endDial(const std::shared_ptr<Dial>& d, bool quiet)
{
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->cancelled = true;
        d->quiet = quiet;
        late = !quiet && d->server && d->server->lateEndReportMs > 0 && d->state != RASCS_Connected && d->error == 0;
    }
    d->wake.notify_all();
    if (!d->thread.joinable())
        return;
    if (late && d->thread.get_id() != std::this_thread::get_id()) {
        // Its end report comes later; the machine's reset or the application's end waits for it.
        Ras& r = ras();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.lingering.push_back(d);
        return;
    }
    if (d->thread.get_id() == std::this_thread::get_id())
        d->thread.detach(); // hung up from its own notifier: it ends when the notifier returns
    else
        d->thread.join();
}

void hangUpAll(bool quiet)
{
    std::map<std::uintptr_t, std::shared_ptr<Dial>> dials;
    std::vector<std::shared_ptr<Dial>> lingering;
    {
        Ras& r = ras();
        std::lock_guard<std::mutex> lock(r.mutex);
        dials.swap(r.dials);
        lingering.swap(r.lingering);
    }
    for (auto& it : dials)
        endDial(it.second, quiet);
    for (auto& d : lingering)
        endDial(d, true);
}

} // namespace

Status RasSetEntryProperties(const QString& phoneBook, const QString& entryName, const RASENTRYW& entry,
                             std::uint32_t entrySize, const void* deviceInfo, std::uint32_t deviceInfoSize)
{
    if (const Status failure = sim::enterCall("RasSetEntryProperties", {entryName, entry.szLocalPhoneNumber}))
        return failure;
    if (!phoneBook.isNull())
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (entry.dwSize != RASENTRYW_SIZE || entrySize != entry.dwSize)
        return ERROR_INVALID_SIZE;
    // Device data and its size must be given together or both left out; the data itself is not
    // used.
    if (entryName.isEmpty() || (deviceInfo == nullptr) != (deviceInfoSize == 0))
        return ERROR_INVALID_PARAMETER;
    const bool stored = phoneBookStore().update([&](QJsonObject& book) {
        QJsonObject all = book.value(QLatin1String("entries")).toObject();
        QJsonObject e = entryToJson(entry);
        // The entry's stored credentials stay with it.
        const QJsonObject old = all.value(entryName).toObject();
        if (old.contains(QLatin1String("psk")))
            e.insert(QStringLiteral("psk"), old.value(QLatin1String("psk")));
        all.insert(entryName, e);
        book.insert(QStringLiteral("entries"), all);
        return true;
    });
    return stored ? ERROR_SUCCESS : ERROR_CANNOT_OPEN_PHONEBOOK;
}

Status RasSetCredentials(const QString& phoneBook, const QString& entryName, const RASCREDENTIALSW& credentials,
                         bool clearCredentials)
{
    if (const Status failure = sim::enterCall("RasSetCredentials", {entryName, QString::number(credentials.dwMask, 16)}))
        return failure;
    if (!phoneBook.isNull())
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (credentials.dwSize != RASCREDENTIALSW_SIZE)
        return ERROR_INVALID_SIZE;
    // update() returns true when the change is declined, so a missing entry has to be reported
    // through this variable, which the return below checks first.
    Status result = ERROR_SUCCESS;
    const bool stored = phoneBookStore().update([&](QJsonObject& book) {
        QJsonObject all = book.value(QLatin1String("entries")).toObject();
        if (!all.contains(entryName)) {
            result = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
            return false;
        }
        QJsonObject e = all.value(entryName).toObject();
        // Other mask bits are accepted but store nothing. Of the key only its digest is written,
        // and clearing removes it, which is different from storing an empty key.
        if (credentials.dwMask & RASCM_PreSharedKey) {
            if (clearCredentials)
                e.remove(QStringLiteral("psk"));
            else
                e.insert(QStringLiteral("psk"), QString::fromLatin1(keyDigest(entryName, credentials.szPassword)));
        }
        all.insert(entryName, e);
        book.insert(QStringLiteral("entries"), all);
        return true;
    });
    return result ? result : (stored ? ERROR_SUCCESS : ERROR_CANNOT_OPEN_PHONEBOOK);
}

Status RasDeleteEntry(const QString& phoneBook, const QString& entryName)
{
    if (const Status failure = sim::enterCall("RasDeleteEntry", {entryName}))
        return failure;
    if (!phoneBook.isNull())
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    Status result = ERROR_SUCCESS;
    const bool stored = phoneBookStore().update([&](QJsonObject& book) {
        QJsonObject all = book.value(QLatin1String("entries")).toObject();
        if (!all.contains(entryName)) {
            result = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
            return false;
        }
        // The stored key goes with its entry. Dials already running keep the values they copied.
        all.remove(entryName);
        book.insert(QStringLiteral("entries"), all);
        return true;
    });
    return result ? result : (stored ? ERROR_SUCCESS : ERROR_CANNOT_OPEN_PHONEBOOK);
}

namespace {

Status startDial(const void* dialExtensions, const QString& phoneBook, const RASDIALPARAMSW& params,
                 std::uint32_t notifierType, RasDialFunc notifier, RasDialFunc2 notifier2, HRASCONN* rasConn)
{
    // Never the credentials: the call log is readable by tests and goes nowhere else, but keeps no secret.
    if (const Status failure = sim::enterCall("RasDial", {params.szEntryName}))
        return failure;
    const bool hasNotifier = notifierType == 0 ? notifier != nullptr : notifierType == 2 && notifier2 != nullptr;
    if (!rasConn || dialExtensions || !hasNotifier)
        return ERROR_INVALID_PARAMETER;
    *rasConn = nullptr;
    if (!phoneBook.isNull())
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (params.dwSize != RASDIALPARAMSW_SIZE)
        return ERROR_INVALID_SIZE;
    const QJsonObject e = entries().value(params.szEntryName).toObject();
    if (e.isEmpty())
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    watchApplicationEnd();

    auto d = std::make_shared<Dial>();
    const RASENTRYW entry = entryFromJson(e);
    d->entryName = params.szEntryName;
    d->userName = params.szUserName;
    d->password = params.szPassword;
    d->phoneNumber = params.szPhoneNumber.isEmpty() ? entry.szLocalPhoneNumber : params.szPhoneNumber;
    d->strategy = entry.dwVpnStrategy;
    d->keyStored = e.contains(QLatin1String("psk"));
    d->keyDigest = e.value(QLatin1String("psk")).toString().toLatin1();
    d->notifier = notifierType == 0 ? notifier : nullptr;
    d->notifier2 = notifierType == 2 ? notifier2 : nullptr;
    d->callbackId = params.dwCallbackId;
    Ras& r = ras();
    std::uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.servers.constFind(d->phoneNumber);
        if (it != r.servers.constEnd())
            d->server = *it;
        handle = r.nextHandle++;
        d->handle = handle;
        r.dials.emplace(handle, d);
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->thread = std::thread(runDial, d);
    }
    *rasConn = reinterpret_cast<HRASCONN>(handle);
    return ERROR_SUCCESS;
}

} // namespace

Status RasDial(const void* dialExtensions, const QString& phoneBook, const RASDIALPARAMSW& params,
               std::uint32_t notifierType, RasDialFunc notifier, HRASCONN* rasConn)
{
    return startDial(dialExtensions, phoneBook, params, notifierType, notifier, nullptr, rasConn);
}

Status RasDial(const void* dialExtensions, const QString& phoneBook, const RASDIALPARAMSW& params,
               std::uint32_t notifierType, RasDialFunc2 notifier, HRASCONN* rasConn)
{
    return startDial(dialExtensions, phoneBook, params, notifierType, nullptr, notifier, rasConn);
}

Status RasHangUp(HRASCONN rasConn)
{
    if (const Status failure = sim::enterCall("RasHangUp"))
        return failure;
    std::shared_ptr<Dial> d;
    {
        Ras& r = ras();
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.dials.find(reinterpret_cast<std::uintptr_t>(rasConn));
        if (it == r.dials.end())
            return ERROR_INVALID_HANDLE;
        // Taken out before it is ended, so a second hang-up of the handle gets
        // ERROR_INVALID_HANDLE.
        d = it->second;
        r.dials.erase(it);
    }
    // Waits for the dial's thread, so no notification follows, unless this is called from the
    // notifier itself. A dial still going through its steps reports its disconnection during this
    // wait.
    endDial(d, false);
    return ERROR_SUCCESS;
}

Status RasGetConnectStatus(HRASCONN rasConn, RASCONNSTATUSW* status)
{
    if (const Status failure = sim::enterCall("RasGetConnectStatus"))
        return failure;
    if (!status)
        return ERROR_INVALID_PARAMETER;
    if (status->dwSize != RASCONNSTATUSW_SIZE)
        return ERROR_INVALID_SIZE;
    const std::shared_ptr<Dial> d = findDial(rasConn);
    if (!d)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(d->mutex);
    status->rasconnstate = d->state;
    status->dwError = d->error;
    status->szDeviceType = QStringLiteral("vpn");
    status->szDeviceName = deviceName(*d);
    status->szPhoneNumber = d->phoneNumber;
    return ERROR_SUCCESS;
}

Status RasGetConnectionStatistics(HRASCONN rasConn, RAS_STATS* statistics)
{
    if (const Status failure = sim::enterCall("RasGetConnectionStatistics"))
        return failure;
    if (!statistics)
        return ERROR_INVALID_PARAMETER;
    if (statistics->dwSize != RAS_STATS_SIZE)
        return ERROR_INVALID_SIZE;
    const std::shared_ptr<Dial> d = findDial(rasConn);
    if (!d)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(d->mutex);
    // Past this check the dial has been connected, which takes a server, so d->server is set
    // below.
    if (!d->pppUp)
        return ERROR_NO_CONNECTION;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - d->connectedAt).count();
    const quint64 elapsed = quint64(ms);
    // DWORD counters wrap as on Windows.
    statistics->dwBytesXmited = std::uint32_t(elapsed * d->server->bytesSentPerSecond / 1000);
    // Multiplied in 64 bits before dividing: after 2500 ms at 100000 bytes per second this gives
    // 250000 bytes, and with 1400 bytes to a frame, the interface's MTU, 178 frames.
    statistics->dwBytesRcved = std::uint32_t(elapsed * d->server->bytesReceivedPerSecond / 1000);
    statistics->dwFramesXmited = statistics->dwBytesXmited / 1400;
    statistics->dwFramesRcved = statistics->dwBytesRcved / 1400;
    statistics->dwConnectDuration = std::uint32_t(elapsed);
    return ERROR_SUCCESS;
}

Status RasEnumConnections(std::vector<RASCONNW>* connections, std::uint32_t* bufferSize, std::uint32_t* count)
{
    if (const Status failure = sim::enterCall("RasEnumConnections"))
        return failure;
    if (!connections || !bufferSize || !count)
        return ERROR_INVALID_PARAMETER;
    if (connections->empty() || connections->front().dwSize != RASCONNW_SIZE)
        return ERROR_INVALID_SIZE;
    std::vector<RASCONNW> found;
    {
        Ras& r = ras();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& it : r.dials) {
            RASCONNW c;
            c.dwSize = RASCONNW_SIZE;
            c.hrasconn = reinterpret_cast<HRASCONN>(it.first);
            c.szEntryName = it.second->entryName;
            c.szDeviceType = QStringLiteral("vpn");
            c.szDeviceName = deviceName(*it.second);
            found.push_back(c);
        }
    }
    const std::uint32_t needed = std::uint32_t(found.size()) * RASCONNW_SIZE;
    // The smaller of the claimed size and the vector's real size counts, so the copy below stays
    // inside the vector. Too little room gives ERROR_BUFFER_TOO_SMALL with the size needed and a
    // count of 0.
    const std::uint32_t capacity = std::min<std::uint32_t>(*bufferSize, std::uint32_t(connections->size()) * RASCONNW_SIZE);
    if (needed > capacity) {
        *bufferSize = needed;
        *count = 0;
        return ERROR_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < found.size(); ++i)
        (*connections)[i] = found[i];
    *count = std::uint32_t(found.size());
    return ERROR_SUCCESS;
}

Status RasGetErrorString(Status error, QString* text, std::uint32_t bufferChars)
{
    if (const Status failure = sim::enterCall("RasGetErrorString", {QString::number(error)}))
        return failure;
    if (!text)
        return ERROR_INVALID_PARAMETER;
    const auto it = errorTexts().constFind(error);
    if (it == errorTexts().constEnd())
        return ERROR_INVALID_PARAMETER;
    // The extra one is for the terminating null: a text of 24 characters needs a buffer of 25.
    if (std::uint32_t(it->size()) + 1 > bufferChars)
        return ERROR_INSUFFICIENT_BUFFER;
    *text = *it;
    return ERROR_SUCCESS;
}

namespace sim {

void setRasServer(const SimRasServer& server)
{
    Ras& r = ras();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Dials already running keep the copy they took, so a replaced server counts from the next
    // dial on.
    r.servers.insert(server.address, server);
}

void clearRasServers()
{
    Ras& r = ras();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.servers.clear();
}

QList<SimRasEntry> rasPhoneBook()
{
    QList<SimRasEntry> list;
    const QJsonObject all = entries();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        list.append(SimRasEntry{it.key(), entryFromJson(o), o.contains(QLatin1String("psk"))});
    }
    return list;
}

std::optional<SimRasEntry> rasEntry(const QString& name)
{
    for (const SimRasEntry& e : rasPhoneBook())
        if (e.name == name)
            return e;
    return std::nullopt;
}

bool rasPresharedKeyIs(const QString& entryName, const QString& key)
{
    const QJsonObject o = entries().value(entryName).toObject();
    // An entry without a stored key matches no key, not even an empty one.
    return o.contains(QLatin1String("psk")) && o.value(QLatin1String("psk")).toString().toLatin1() == keyDigest(entryName, key);
}

QList<SimRasDial> rasDials()
{
    QList<SimRasDial> list;
    Ras& r = ras();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& it : r.dials) {
        Dial& d = *it.second;
        // Both locks are held here, Ras::mutex first. Taking them the other way round elsewhere
        // could deadlock.
        std::lock_guard<std::mutex> dialLock(d.mutex);
        list.append(SimRasDial{d.entryName, d.userName, d.state, d.error, d.pppUp});
    }
    return list;
}

NET_LUID rasPppInterfaceLuid() { return NET_LUID::make(IF_TYPE_PPP, 40); }

void clearRas()
{
    // Ends the dials before the servers go, without last notifications. The phone book stays as it
    // is.
    hangUpAll(true);
    clearRasServers();
}

} // namespace sim

} // namespace winapi

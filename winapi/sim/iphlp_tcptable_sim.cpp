// The TCP table is real on this host: it is read from the kernel's table and each socket is
// matched to its process through the processes' open descriptors.
#include "winapi/iphlp_tcptable.h"
#include "winapi/kernel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace winapi {

namespace {

// Serves both sources, as the text table and the socket diagnostics number the states alike. Codes
// without a case, such as 0x07, count as closed.
std::uint32_t mibState(int linuxState)
{
    switch (linuxState) {
    case 0x01: return MIB_TCP_STATE_ESTAB;
    case 0x02: return MIB_TCP_STATE_SYN_SENT;
    case 0x03: return MIB_TCP_STATE_SYN_RCVD;
    case 0x04: return MIB_TCP_STATE_FIN_WAIT1;
    case 0x05: return MIB_TCP_STATE_FIN_WAIT2;
    case 0x06: return MIB_TCP_STATE_TIME_WAIT;
    case 0x08: return MIB_TCP_STATE_CLOSE_WAIT;
    case 0x09: return MIB_TCP_STATE_LAST_ACK;
    case 0x0A: return MIB_TCP_STATE_LISTEN;
    case 0x0B: return MIB_TCP_STATE_CLOSING;
    default: return MIB_TCP_STATE_CLOSED;
    }
}

// Reads an address and port in hex. The colon must follow exactly 8 digits, so longer IPv6
// addresses are refused, and the outputs are written only on success.
bool parseEndpoint(const QByteArray& text, QHostAddress* addr, std::uint16_t* port)
{
    const int colon = text.indexOf(':');
    if (colon != 8)
        return false;
    bool ok1 = false, ok2 = false;
    // The kernel prints the address as the 32-bit word in memory order.
    const quint32 raw = text.left(8).toUInt(&ok1, 16);
    const quint32 p = text.mid(9).toUInt(&ok2, 16);
    if (!ok1 || !ok2)
        return false;
    *addr = QHostAddress(qFromBigEndian(qToLittleEndian(raw)) );
    *port = static_cast<std::uint16_t>(p);
    return true;
}

// The socket inodes of one process's open descriptors, entered as owned by it.
void addSocketsOf(const QString& pidText, std::uint32_t pid, QHash<QByteArray, std::uint32_t>* owners)
{
    const QDir fdDir(QStringLiteral("/proc/%1/fd").arg(pidText));
    // QDir::System is needed because socket links point to no existing file and would otherwise be
    // left out. A directory that cannot be read gives an empty list.
    const QStringList fds = fdDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& fd : fds) {
        const QString target = QFile::symLinkTarget(fdDir.filePath(fd));
        const QString name = QFileInfo(target).fileName();
        // The link text "socket:[12345]" has 14 characters; taking 14 - 9 = 5 from position 8
        // leaves "12345". A socket held by several processes ends up with the one entered last.
        if (name.startsWith(QLatin1String("socket:[")))
            owners->insert(name.mid(8, name.size() - 9).toLatin1(), pid);
    }
}

QHash<QByteArray, std::uint32_t> socketOwners()
{
    QHash<QByteArray, std::uint32_t> owners;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool ok = false;
        const std::uint32_t pid = pidText.toUInt(&ok);
        // Skips entries of /proc that are not process ids, such as "self".
        if (ok)
            addSocketsOf(pidText, pid, &owners);
    }
    return owners;
}

// The kernel's IPv4 table; with onlyOwned, the rows whose socket is not in owners are left out.
Status readTable(std::vector<MIB_TCPROW_OWNER_PID>* table, const QHash<QByteArray, std::uint32_t>& owners, bool onlyOwned)
{
    // Cleared before the file is opened, so a failure leaves an empty table.
    table->clear();
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return ERROR_NOT_SUPPORTED;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines.at(i).simplified().split(' ');
        // Also drops the empty piece after the last newline. Ten columns are needed because the
        // inode is in column 9.
        if (cols.size() < 10)
            continue;
        const auto owner = owners.constFind(cols.at(9));
        if (onlyOwned && owner == owners.constEnd())
            continue;
        MIB_TCPROW_OWNER_PID row;
        if (!parseEndpoint(cols.at(1), &row.LocalAddr, &row.LocalPort)
            || !parseEndpoint(cols.at(2), &row.RemoteAddr, &row.RemotePort))
            continue;
        row.dwState = mibState(cols.at(3).toInt(nullptr, 16));
        // Process id 0 stands for a socket with no known owner, for example one in TIME_WAIT.
        row.dwOwningPid = owner == owners.constEnd() ? 0 : *owner;
        table->push_back(row);
    }
    return ERROR_SUCCESS;
}

// The owned rows through the kernel's socket diagnostics, without the TIME_WAIT state: such a socket
// has no descriptor, hence no owner, and a host that opens many connections holds thousands of them,
// which the text table prints one by one. False when the diagnostics cannot be asked.
bool readOwnedRows(std::vector<MIB_TCPROW_OWNER_PID>* table, const QHash<QByteArray, std::uint32_t>& owners)
{
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~(1u << 6); // every state but TIME_WAIT
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0) {
        close(fd);
        return false;
    }
    // Rows may remain here when a later receive fails. The caller then falls back to readTable,
    // which clears the table again.
    table->clear();
    alignas(nlmsghdr) char buffer[32768];
    bool ok = true;
    for (bool done = false; !done;) {
        // One reply can span several datagrams, each with several messages, so receiving goes on
        // until an end or error message arrives.
        const ssize_t received = recv(fd, buffer, sizeof(buffer), 0);
        if (received <= 0) {
            ok = false;
            break;
        }
        int left = int(received);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            // An error message ends the loop with false, which sends the caller to the text table.
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                ok = h->nlmsg_type == NLMSG_DONE;
                done = true;
                break;
            }
            const auto* d = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            // The inode is turned into decimal text because the owner keys were cut from link
            // names.
            const auto owner = owners.constFind(QByteArray::number(d->idiag_inode));
            if (owner == owners.constEnd())
                continue;
            MIB_TCPROW_OWNER_PID row;
            row.dwState = mibState(d->idiag_state);
            // Addresses and ports arrive in network byte order here, unlike the port in the text
            // table.
            row.LocalAddr = QHostAddress(qFromBigEndian<quint32>(d->id.idiag_src[0]));
            row.LocalPort = qFromBigEndian<quint16>(d->id.idiag_sport);
            row.RemoteAddr = QHostAddress(qFromBigEndian<quint32>(d->id.idiag_dst[0]));
            row.RemotePort = qFromBigEndian<quint16>(d->id.idiag_dport);
            row.dwOwningPid = *owner;
            table->push_back(row);
        }
    }
    close(fd);
    return ok;
}

} // namespace

// Looks through the descriptors of all processes on each call. Rows without a known owner are
// kept, with process id 0.
Status GetExtendedTcpTable(std::vector<MIB_TCPROW_OWNER_PID>* table, bool order, ADDRESS_FAMILY af, int tableClass)
{
    if (!table || af != AF_INET || tableClass != TCP_TABLE_OWNER_PID_ALL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    const Status status = readTable(table, socketOwners(), false);
    if (status != ERROR_SUCCESS)
        return status;
    if (order) {
        std::sort(table->begin(), table->end(), [](const MIB_TCPROW_OWNER_PID& a, const MIB_TCPROW_OWNER_PID& b) {
            const quint32 la = a.LocalAddr.toIPv4Address(), lb = b.LocalAddr.toIPv4Address();
            return la != lb ? la < lb : a.LocalPort < b.LocalPort;
        });
    }
    return ERROR_SUCCESS;
}

// Scans one process only and asks the socket diagnostics first, with the text table as fallback.
// Both ways keep only the rows this process owns.
Status GetProcessTcpTable(std::uint32_t pid, std::vector<MIB_TCPROW_OWNER_PID>* table)
{
    if (!table || pid == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    QHash<QByteArray, std::uint32_t> owners;
    const QString pidText = QString::number(pid);
    // Separates a process that does not exist, which is an error, from one without sockets, which
    // succeeds with an empty table.
    if (!QFileInfo::exists(QStringLiteral("/proc/") + pidText)) {
        table->clear();
        SetLastError(ERROR_NOT_FOUND);
        return ERROR_NOT_FOUND;
    }
    addSocketsOf(pidText, pid, &owners);
    // With no owned sockets no row could match, so the kernel is not asked. Descriptors that
    // cannot be read end here too.
    if (owners.isEmpty()) {
        table->clear();
        return ERROR_SUCCESS;
    }
    if (readOwnedRows(table, owners))
        return ERROR_SUCCESS;
    return readTable(table, owners, true);
}

} // namespace winapi

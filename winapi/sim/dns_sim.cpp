/*
 * Answers DNS server list queries from a list that tests set. setDnsServers parses dotted
 * addresses into a mutex-guarded singleton in host order, and DnsQueryConfig copies them out in
 * network order. Creating the singleton also registers a reset hook that empties the list.
 */
#include "winapi/dns.h"
#include "winapi/sim/dns_control.h"
#include "winapi/sim/simcore.h"

#include <QHostAddress>
#include <QMutex>
#include <QtEndian>

#include <cstring>

namespace winapi {

namespace {

struct DnsConfig
{
    QMutex mutex;
    QList<quint32> servers; // host order
    static DnsConfig& get()
    {
        static DnsConfig c;
        static const bool hooked = [] {
            sim::addResetHook([] {
                QMutexLocker lock(&c.mutex);
                c.servers.clear();
            });
            return true;
        }();
        Q_UNUSED(hooked)
        return c;
    }
};

} // namespace

Status DnsQueryConfig(int config, quint32, const QString&, void*, void* buffer, quint32* bufferLength)
{
    if (const Status f = sim::enterCall("DnsQueryConfig", {QString::number(config)}))
        return f;
    if (config != DnsConfigDnsServerList || !bufferLength)
        return ERROR_INVALID_PARAMETER;
    DnsConfig& c = DnsConfig::get();
    QMutexLocker lock(&c.mutex);
    // An empty list is reported before the buffer is looked at, so *bufferLength stays untouched
    // here.
    if (c.servers.isEmpty())
        return DNS_ERROR_NO_DNS_SERVERS;
    // One count word plus one word per address: two servers need 4 * (1 + 2) = 12 bytes. A null or
    // shorter buffer gets this size back with ERROR_MORE_DATA.
    const quint32 needed = quint32(sizeof(quint32) * (1 + c.servers.size()));
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        return ERROR_MORE_DATA;
    }
    auto* out = static_cast<quint32*>(buffer);
    out[0] = quint32(c.servers.size());
    for (int i = 0; i < c.servers.size(); ++i)
        out[1 + i] = qToBigEndian(c.servers.at(i));
    *bufferLength = needed;
    return ERROR_SUCCESS;
}

namespace sim {

void setDnsServers(const QStringList& servers)
{
    DnsConfig& c = DnsConfig::get();
    QMutexLocker lock(&c.mutex);
    c.servers.clear();
    for (const QString& s : servers)
        c.servers.append(QHostAddress(s).toIPv4Address());
}

} // namespace sim
} // namespace winapi

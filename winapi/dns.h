#pragma once
#include "winapi/errors.h"

#include <QString>

// The DNS client's configuration: the system's IPv4 DNS servers.
namespace winapi {

constexpr int DnsConfigDnsServerList = 6;
constexpr Status DNS_ERROR_NO_DNS_SERVERS = 9852;

// AddrCount addresses follow in AddrArray, each in network byte order.
struct IP4_ARRAY
{
    quint32 AddrCount;
    quint32 AddrArray[1];
};

// Fills buffer with an IP4_ARRAY. *bufferLength holds the buffer's size on entry and the size used (or
// needed, with ERROR_MORE_DATA) on return. DNS_ERROR_NO_DNS_SERVERS when none is configured.
Status DnsQueryConfig(int config, quint32 flag, const QString& adapterName, void* reserved, void* buffer,
                      quint32* bufferLength);

} // namespace winapi

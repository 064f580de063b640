#pragma once
#include <QStringList>

// Test control of the simulated DNS client configuration. Included by control.h.
namespace winapi::sim {

// The IPv4 DNS servers DnsQueryConfig reports (dotted addresses); a fresh machine has none.
void setDnsServers(const QStringList& servers);

} // namespace winapi::sim

/*
 * Stores the latest interface list and signals it only when it differs from the one held.
 */
#include "network/networkmonitor.h"

NetworkMonitor::NetworkMonitor(QObject* parent) : QObject(parent) {}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::setNetworks(std::vector<NetworkConnection> networks)
{
    if (networks == m_networks)
        return;
    m_networks = std::move(networks);
    emit networksChanged(m_networks);
}

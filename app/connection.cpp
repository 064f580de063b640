/*
 * Keeps the state and network description common to VPN connections and passes on real changes
 * only: a repeated value causes no signal and no call to onNetScanChanged().
 */
#include "connection.h"

#include <QDebug>

Connection::Connection(const Network& network, QObject* parent) : QObject(parent), m_netScan(network) {}

Connection::~Connection() = default;

void Connection::setCurrentState(ConnectionController::State state)
{
    if (state == m_currentState)
        return;
    m_currentState = state;
    emit currentStateChanged();
}

void Connection::updateNetScan(const Network& network)
{
    // A network that matches in these eight fields is neither stored nor reported.
    const Network& o = m_netScan;
    if (o.gatewayIp == network.gatewayIp && o.interfaceName == network.interfaceName
        && o.ipAddress == network.ipAddress && o.netPrefix == network.netPrefix && o.mtu == network.mtu
        && o.ipAddress6 == network.ipAddress6 && o.gatewayIp6 == network.gatewayIp6 && o.mtu6 == network.mtu6)
        return;
    qInfo() << "Updating netScan for VPN connection, old:" << m_netScan << "new:" << network;
    // Stored before the call, so that an override reading netScan() sees the new network.
    m_netScan = network;
    onNetScanChanged();
}

/*
 * Holds the current state and network of a VPN connection and drops updates that equal the held
 * value.
 */
#include "connection/connection.h"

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
    if (network == m_netScan)
        return;
    qInfo() << "Updating netScan for VPN connection, old:" << m_netScan << "new:" << network;
    // The new network must be in place before subclasses react, as onNetScanChanged() gets no
    // argument.
    m_netScan = network;
    onNetScanChanged();
}

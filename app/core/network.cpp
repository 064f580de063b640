/*
 * Prints a network for debug logs. The prefix length and both MTU values are left out, so two
 * networks that compare unequal can print alike.
 */
#include "core/network.h"

QDebug operator<<(QDebug debug, const Network& network)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << QStringLiteral("Network(gatewayIp: %1, interfaceName: %2, ipAddress: %3, ipAddress6: %4, "
                                      "gatewayIp6: %5)")
                           .arg(network.gatewayIp, network.interfaceName, network.ipAddress, network.ipAddress6,
                                network.gatewayIp6);
    return debug;
}

#pragma once
#include <QDebug>
#include <QMetaType>
#include <QString>

// The physical network the VPN runs over (shared by the connections and the firewall).
struct Network
{
    QString gatewayIp;     // IPv4 default gateway, or empty
    QString interfaceName; // LUID (decimal) of the interface holding the IPv4 default route
    QString ipAddress;     // its first IPv4 address, or empty
    quint32 netPrefix = 0;
    quint32 mtu = 0;
    QString ipAddress6;    // first IPv6 address of the interface with the IPv6 default route
    QString gatewayIp6;
    quint32 mtu6 = 0;

    bool operator==(const Network& o) const
    {
        return gatewayIp == o.gatewayIp && interfaceName == o.interfaceName && ipAddress == o.ipAddress
            && netPrefix == o.netPrefix && mtu == o.mtu && ipAddress6 == o.ipAddress6 && gatewayIp6 == o.gatewayIp6
            && mtu6 == o.mtu6;
    }
    bool operator!=(const Network& o) const { return !(*this == o); }
};

QDebug operator<<(QDebug debug, const Network& network);

Q_DECLARE_METATYPE(Network)

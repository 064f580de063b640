#pragma once
#include <QByteArray>
#include <QString>
#include <QUuid>

// What the split-tunnel callout driver, a kernel service outside the program, and the program agree on.
namespace CalloutDriver {

// Service-manager names ignore letter case.
inline const QString serviceName = QStringLiteral("RIDURADaduziz");

// The callouts the driver registers, by layer.
inline const QUuid bindRedirectKey{0xb16b0a6e, 0x2b2a, 0x41a3, 0x8b, 0x39, 0xbd, 0x3f, 0xfc, 0x85, 0x5f, 0xf8};
inline const QUuid connectRedirectKey{0xb80ca14a, 0xa807, 0x4ef2, 0x87, 0x2d, 0x4b, 0x1a, 0x51, 0x82, 0x54, 0x02};
inline const QUuid flowEstablishedKey{0x18ebe4a1, 0xa7b4, 0x4b76, 0x9f, 0x39, 0x28, 0x57, 0x1e, 0xaa, 0x6b, 0x06};
inline const QUuid connectAuthKey{0xf6e93b65, 0x5cd0, 0x4b0d, 0xa9, 0x4c, 0x13, 0xba, 0xfd, 0x92, 0xf4, 0x1c};
inline const QUuid ipInboundKey{0x6a564cd3, 0xd14e, 0x43dc, 0x98, 0xde, 0xa4, 0x18, 0x14, 0x4d, 0x5d, 0xd2};
inline const QUuid ipOutboundKey{0xb06c0a5f, 0x2b58, 0x6753, 0x85, 0x29, 0xad, 0x8f, 0x1c, 0x51, 0x5f, 0xf5};

// The 12-byte provider-context data: three IPv4 addresses (first octet most significant), each stored
// little-endian.
struct ContextData
{
    quint32 physicalIp = 0;
    quint32 dnsServer = 0;    // 0: bypassed applications keep the tunnel's DNS
    quint32 dnsInterface = 0; // where that DNS traffic leaves from; 0 without a dnsServer

    static constexpr int size = 12;
    QByteArray toBytes() const
    {
        QByteArray out(size, '\0');
        const quint32 fields[3] = {physicalIp, dnsServer, dnsInterface};
        for (int f = 0; f < 3; ++f)
            for (int b = 0; b < 4; ++b)
                out[f * 4 + b] = char((fields[f] >> (8 * b)) & 0xFF);
        return out;
    }
};

} // namespace CalloutDriver

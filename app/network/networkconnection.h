#pragma once
#include <QMetaType>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// 16 bytes in network order, compared byte by byte as unsigned values.
struct Ipv6Address
{
    std::array<std::uint8_t, 16> bytes{};

    bool isZero() const;
    bool operator==(const Ipv6Address& o) const { return bytes == o.bytes; }
    bool operator!=(const Ipv6Address& o) const { return bytes != o.bytes; }
    bool operator<(const Ipv6Address& o) const { return bytes < o.bytes; }
};

struct Ipv4Prefix
{
    std::uint32_t address = 0; // host byte order
    std::uint32_t prefixLength = 0;
    bool operator==(const Ipv4Prefix& o) const { return address == o.address && prefixLength == o.prefixLength; }
    bool operator!=(const Ipv4Prefix& o) const { return !(*this == o); }
};

struct Ipv6Prefix
{
    Ipv6Address address;
    std::uint32_t prefixLength = 0;
    bool operator==(const Ipv6Prefix& o) const { return address == o.address && prefixLength == o.prefixLength; }
    bool operator!=(const Ipv6Prefix& o) const { return !(*this == o); }
};

// IPv4 values in host byte order; prefixLength 0 matches only network 0, 32 or more is a full mask.
bool matchesPrefix(std::uint32_t address, std::uint32_t network, std::uint32_t prefixLength);
// fe80::/10
bool isIpv6LinkLocal(const Ipv6Address& address);

// One IP interface of the machine as the rest of the program needs to know it.
class NetworkConnection
{
    Q_GADGET
public:
    enum Medium { Wired = 0, WiFi = 1, Unknown = 2 };
    Q_ENUM(Medium)

    NetworkConnection() = default;
    // Sorts both address lists and drops link-local IPv6 addresses; the Wi-Fi fields start cleared.
    NetworkConnection(QString id, Medium medium, bool ipv4Default, bool ipv6Default, std::uint32_t gateway4,
                      Ipv6Address gateway6, std::vector<Ipv4Prefix> addresses4, std::vector<Ipv6Prefix> addresses6,
                      std::uint32_t mtu4, std::uint32_t mtu6);

    // Sets ssid from the raw SSID bytes; empty (with a warning) when they are no text.
    void decodeSsid(const unsigned char* bytes, std::uint32_t length);

    bool operator==(const NetworkConnection& o) const;
    bool operator!=(const NetworkConnection& o) const { return !(*this == o); }

    QString id; // the interface LUID, unsigned decimal
    Medium medium = Unknown;
    bool wifiConnected = false;
    bool encrypted = false;
    QString ssid;
    bool ipv4Default = false;
    bool ipv6Default = false;
    std::uint32_t gateway4 = 0;
    Ipv6Address gateway6;
    std::vector<Ipv4Prefix> addresses4;
    std::vector<Ipv6Prefix> addresses6;
    std::uint32_t mtu4 = 0;
    std::uint32_t mtu6 = 0;
};

Q_DECLARE_METATYPE(NetworkConnection)
Q_DECLARE_METATYPE(std::vector<NetworkConnection>)

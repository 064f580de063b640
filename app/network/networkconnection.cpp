/*
 * Turns raw interface data into records that can be compared field by field. The constructor puts
 * the address lists into a fixed order, so two readings of an unchanged interface compare equal
 * whatever order the system listed them in. The SSID is decoded separately, after construction,
 * and the prefix helpers work on plain address values.
 */
#include "network/networkconnection.h"

#include <QDebug>
#include <QTextCodec>

#include <algorithm>

namespace {
// Registers the list under its written name, so queued signal connections can carry it.
const int s_listMetaType = qRegisterMetaType<std::vector<NetworkConnection>>("std::vector<NetworkConnection>");

// Decodes strictly: a byte-order mark stays a character, and any invalid or cut-off sequence gives nothing.
QString decodeStrict(const char* codecName, const char* bytes, int length)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return {};
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes, length, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return {};
    return text;
}
} // namespace

bool Ipv6Address::isZero() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool matchesPrefix(std::uint32_t address, std::uint32_t network, std::uint32_t prefixLength)
{
    std::uint32_t mask = 0;
    if (prefixLength >= 32)
        mask = 0xFFFFFFFFu;
    else if (prefixLength > 0)
        mask = ~((1u << (32 - prefixLength)) - 1u);
    return (address & mask) == network;
}

bool isIpv6LinkLocal(const Ipv6Address& address)
{
    // Masking with 0xC0 keeps the top two bits of the second byte, so fe80 to febf pass and fec0
    // doesn't.
    return address.bytes[0] == 0xFE && (address.bytes[1] & 0xC0) == 0x80;
}

NetworkConnection::NetworkConnection(QString id_, Medium medium_, bool ipv4Default_, bool ipv6Default_,
                                     std::uint32_t gateway4_, Ipv6Address gateway6_,
                                     std::vector<Ipv4Prefix> addresses4_, std::vector<Ipv6Prefix> addresses6_,
                                     std::uint32_t mtu4_, std::uint32_t mtu6_)
    : id(std::move(id_)),
      medium(medium_),
      ipv4Default(ipv4Default_),
      ipv6Default(ipv6Default_),
      gateway4(gateway4_),
      gateway6(gateway6_),
      addresses4(std::move(addresses4_)),
      addresses6(std::move(addresses6_)),
      mtu4(mtu4_),
      mtu6(mtu6_)
{
    // Equal addresses are ordered by prefix length, and the first entry is the numerically lowest
    // address.
    std::sort(addresses4.begin(), addresses4.end(), [](const Ipv4Prefix& a, const Ipv4Prefix& b) {
        return a.address != b.address ? a.address < b.address : a.prefixLength < b.prefixLength;
    });
    addresses6.erase(std::remove_if(addresses6.begin(), addresses6.end(),
                                    [](const Ipv6Prefix& p) { return isIpv6LinkLocal(p.address); }),
                     addresses6.end());
    std::sort(addresses6.begin(), addresses6.end(), [](const Ipv6Prefix& a, const Ipv6Prefix& b) {
        return a.address != b.address ? a.address < b.address : a.prefixLength < b.prefixLength;
    });
}

void NetworkConnection::decodeSsid(const unsigned char* bytes, std::uint32_t length)
{
    const char* raw = reinterpret_cast<const char*>(bytes);
    // An SSID has at most 32 bytes. The null and length tests come first, so the search for a zero
    // byte reads only valid input.
    if (!bytes || length == 0 || length > 32 || std::find(raw, raw + length, '\0') != raw + length) {
        const QByteArray shown = bytes ? QByteArray(raw, static_cast<int>(length)).toPercentEncoding() : QByteArray();
        qWarning().noquote() << "Wi-Fi SSID can't be represented as text (" << length
                             << "bytes):" << QString::fromLatin1(shown);
        ssid.clear();
        return;
    }
    QString text = decodeStrict("UTF-8", raw, static_cast<int>(length));
    // Reached when the bytes aren't valid UTF-8. Latin-1 gives each byte a character, so a lone E9
    // becomes "é".
    if (text.isEmpty())
        text = decodeStrict("ISO-8859-1", raw, static_cast<int>(length));
    ssid = text;
}

// A field left out here could change without the monitor reporting it.
bool NetworkConnection::operator==(const NetworkConnection& o) const
{
    return id == o.id && medium == o.medium && wifiConnected == o.wifiConnected && encrypted == o.encrypted &&
           ssid == o.ssid && ipv4Default == o.ipv4Default && ipv6Default == o.ipv6Default && gateway4 == o.gateway4 &&
           gateway6 == o.gateway6 && addresses4 == o.addresses4 && addresses6 == o.addresses6 && mtu4 == o.mtu4 &&
           mtu6 == o.mtu6;
}

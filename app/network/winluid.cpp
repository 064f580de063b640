/*
 * Turns a 64-bit interface LUID into short log text made of its type and index; a value with
 * reserved bits set is shown whole as invalid.
 */
#include "network/winluid.h"

#include "winapi/iphlp.h"

QString luidText(quint64 value)
{
    const winapi::NET_LUID luid{value};
    if (luid.Reserved() != 0)
        return QStringLiteral("<invalid %1>").arg(value);
    QString type;
    switch (luid.IfType()) {
    case winapi::IF_TYPE_OTHER:
        type = QStringLiteral("other");
        break;
    case winapi::IF_TYPE_ETHERNET_CSMACD:
        type = QStringLiteral("ethernet");
        break;
    case winapi::IF_TYPE_SOFTWARE_LOOPBACK:
        type = QStringLiteral("loopback");
        break;
    case winapi::IF_TYPE_IEEE80211:
        type = QStringLiteral("802.11");
        break;
    case winapi::IF_TYPE_TUNNEL:
        type = QStringLiteral("tunnel");
        break;
    default:
        // An unlisted type keeps its number, so type 23 with index 5 reads "type 23-5".
        type = QStringLiteral("type %1").arg(luid.IfType());
        break;
    }
    return QStringLiteral("%1-%2").arg(type).arg(luid.NetLuidIndex());
}

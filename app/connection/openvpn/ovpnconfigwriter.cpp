#include "connection/openvpn/ovpnconfigwriter.h"

#include "core/error.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

bool matchesWhole(const QString& line, const char* pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return re.match(line).hasMatch();
}

bool isIpAddress(const QString& value)
{
    if (value.isEmpty() || !OvpnConfigWriter::isPlainToken(value))
        return false;
    QHostAddress a;
    return a.setAddress(value);
}

[[noreturn]] void invalid(const QString& what)
{
    throw Error(ZV_HERE, Error::VPNConfigInvalid, what);
}

} // namespace

bool OvpnConfigWriter::isPlainToken(const QString& value)
{
    for (const QChar c : value) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == '"' || c == '\'' || c == '\\')
            return false;
    }
    return true;
}

bool OvpnConfigWriter::isSingleLine(const QString& value)
{
    for (const QChar c : value) {
        if (c == '\n' || c == '\r' || c == QChar(0))
            return false;
    }
    return true;
}

void OvpnConfigWriter::validate(const OvpnConfigParams& p)
{
    if (!p.dns.isEmpty() && !isIpAddress(p.dns))
        invalid(QStringLiteral("DNS server is not an IP address"));
    static const QRegularExpression codeRe(QStringLiteral("^[A-Za-z0-9_-]*$"));
    if (!codeRe.match(p.code).hasMatch())
        invalid(QStringLiteral("Access code holds characters that cannot name a file"));
    if (!isIpAddress(p.serverIp))
        invalid(QStringLiteral("Server address is not an IP address"));
    if (p.port < 1 || p.port > 65535)
        invalid(QStringLiteral("Server port is out of range"));
    if (p.chameleon && (p.obfuscationKey.isEmpty() || !isPlainToken(p.obfuscationKey)))
        invalid(QStringLiteral("OpenVPN obfuscation key is not configured"));
    if (p.proxy) {
        if (p.proxyHost.isEmpty() || !isPlainToken(p.proxyHost))
            invalid(QStringLiteral("Proxy host is not valid"));
        if (p.proxyPort < 1 || p.proxyPort > 65535)
            invalid(QStringLiteral("Proxy port is out of range"));
        if (!isSingleLine(p.proxyAuthPath) || p.proxyAuthPath.contains('"'))
            invalid(QStringLiteral("Proxy credentials path is not valid"));
    }
}

QString OvpnConfigWriter::rewriteLine(const QString& line, const OvpnConfigParams& p)
{
    if (!p.dns.isEmpty()
        && matchesWhole(line, "dhcp-option\\sDNS\\s[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}"))
        return QStringLiteral("dhcp-option DNS ") + p.dns;
    if (matchesWhole(line, "cipher .*")) {
        switch (p.encodingType) {
        case 1:
            return QStringLiteral("cipher AES-128-CBC");
        case 2:
            return QStringLiteral("cipher BF-CBC");
        default:
            return QStringLiteral("cipher AES-256-CBC");
        }
    }
    if (matchesWhole(line, "cert in_[0-9]{15}.crt"))
        return QStringLiteral("cert in_%1.crt").arg(p.code);
    if (matchesWhole(line, "key in_[0-9]{15}.key"))
        return QStringLiteral("key in_%1.key").arg(p.code);
    if (matchesWhole(line, "ns-cert-type server"))
        return line + QLatin1Char('\n');
    if (matchesWhole(line, "remote\\s[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\s[0-9]{1,5}"))
        return QStringLiteral("remote %1 %2").arg(p.serverIp).arg(p.port);
    if (matchesWhole(line, "proto\\s(udp|tcp)"))
        return QStringLiteral("proto ") + protocolWord(p.udp);
    if (!p.udp && matchesWhole(line, "explicit-exit-notify"))
        return QString();
    return line;
}

QString OvpnConfigWriter::build(const QString& stored, const OvpnConfigParams& p)
{
    QString out;
    const QStringList lines = stored.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    for (const QString& line : lines)
        out += rewriteLine(line, p) + QLatin1Char('\n');
    if (p.chameleon)
        out += QStringLiteral("\nobfuscate ") + p.obfuscationKey;
    if (p.proxy) {
        if (p.chameleon)
            out += QLatin1Char('\n');
        if (p.proxyAuthPath.isEmpty()) {
            out += QStringLiteral("http-proxy %1 %2").arg(p.proxyHost).arg(p.proxyPort);
        } else {
            // The path is a field of its own; quote it when the folder name has spaces.
            const QString path = isPlainToken(p.proxyAuthPath) ? p.proxyAuthPath
                                                                 : QLatin1Char('"') + p.proxyAuthPath + QLatin1Char('"');
            out += QStringLiteral("http-proxy %1 %2 %3 basic").arg(p.proxyHost).arg(p.proxyPort).arg(path);
        }
    }
    out += QStringLiteral("\nblock-outside-dns");
    return out;
}

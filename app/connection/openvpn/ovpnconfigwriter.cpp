#include "connection/openvpn/ovpnconfigwriter.h"

#include "connection/openvpn/ovpndirectivefilter.h"
#include "core/error.h"

#include <QDebug>

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// Built once: the rewrite runs for every line of a configuration.
struct RewriteRules
{
    static QRegularExpression whole(const char* pattern)
    {
        QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
        re.optimize();
        return re;
    }
    const QRegularExpression dns = whole("dhcp-option\\sDNS\\s[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}");
    const QRegularExpression cipher = whole("cipher .*");
    const QRegularExpression cert = whole("cert in_[0-9]{15}.crt");
    const QRegularExpression key = whole("key in_[0-9]{15}.key");
    const QRegularExpression nsCertType = whole("ns-cert-type server");
    const QRegularExpression remote = whole("remote\\s[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\s[0-9]{1,5}");
    const QRegularExpression proto = whole("proto\\s(udp|tcp)");
    const QRegularExpression exitNotify = whole("explicit-exit-notify");
};

// The function-local static is built on the first call, so the expressions do not depend on the
// order in which other globals are initialised.
const RewriteRules& rules()
{
    static const RewriteRules r;
    return r;
}

// Accepts IPv4 and IPv6 literals but no host names, because setAddress() parses without a lookup.
// Empty text is refused, so a caller with an optional value tests for that first, as validate()
// does for the DNS server.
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

const QStringList& OvpnConfigWriter::rewrittenDirectives()
{
    static const QStringList words{"dhcp-option", "cipher", "cert", "key", "ns-cert-type", "remote", "proto",
                                   "explicit-exit-notify"};
    return words;
}

// An empty value passes, since the loop finds nothing to refuse; callers that need a value test
// isEmpty() as well.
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
    // The code becomes part of file names such as in_abc.crt, so path separators, dots and spaces
    // are refused. An empty code passes.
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
        // Spaces are allowed because build() puts such a path in quotes. A quote inside it would
        // end the field early, and a line break would begin another directive.
        if (!isSingleLine(p.proxyAuthPath) || p.proxyAuthPath.contains('"'))
            invalid(QStringLiteral("Proxy credentials path is not valid"));
    }
}

QString OvpnConfigWriter::rewriteLine(const QString& line, const OvpnConfigParams& p)
{
    // Every rule starts with a word of its own: most lines need no expression at all.
    const QStringList& words = rewrittenDirectives();
    if (std::none_of(words.begin(), words.end(), [&line](const QString& w) { return line.startsWith(w); }))
        return line;
    const RewriteRules& r = rules();
    auto matches = [&line](const QRegularExpression& re) { return re.match(line).hasMatch(); };
    if (!p.dns.isEmpty() && matches(r.dns))
        return QStringLiteral("dhcp-option DNS ") + p.dns;
    if (matches(r.cipher)) {
        switch (p.encodingType) {
        case 1:
            return QStringLiteral("cipher AES-128-CBC");
        case 2:
            return QStringLiteral("cipher BF-CBC");
        default:
            return QStringLiteral("cipher AES-256-CBC");
        }
    }
    if (matches(r.cert))
        return QStringLiteral("cert in_%1.crt").arg(p.code);
    if (matches(r.key))
        return QStringLiteral("key in_%1.key").arg(p.code);
    if (matches(r.nsCertType))
        return line + QLatin1Char('\n');
    if (matches(r.remote))
        return QStringLiteral("remote %1 %2").arg(p.serverIp).arg(p.port);
    if (matches(r.proto))
        return QStringLiteral("proto ") + protocolWord(p.udp);
    if (!p.udp && matches(r.exitNotify))
        return QString();
    return line;
}

QString OvpnConfigWriter::build(const QString& stored, const OvpnConfigParams& p, QStringList* dropped)
{
    if (stored.size() > maxStoredSize)
        invalid(QStringLiteral("Server configuration is too large"));
    QString out;
    out.reserve(stored.size() + 512);
    OvpnDirectiveFilter filter;
    QString refused;
    // Only CR LF separates stored lines. "a\nb\r\nc" gives two: the first is rewritten as one
    // line, then divided at its "\n" so that the filter sees "a" and "b" separately.
    const QStringList lines = stored.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    for (const QString& line : lines) {
        // openvpn reads lines up to "\n": every one of them is checked, also within a stored line.
        const QString rewritten = rewriteLine(line, p);
        const QVector<QStringRef> pieces = rewritten.splitRef(QLatin1Char('\n'));
        for (const QStringRef& piece : pieces) {
            const QString physical = piece.toString();
            if (filter.accept(physical, &refused)) {
                out += physical;
                out += QLatin1Char('\n');
            } else {
                qWarning() << "Dropped from the server configuration:" << refused;
                if (dropped)
                    dropped->append(refused);
            }
        }
    }
    // Accepted lines end with "\n", but this directive leaves its line open. That is why the proxy
    // branch adds a break when both are on, while "block-outside-dns" brings its own.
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

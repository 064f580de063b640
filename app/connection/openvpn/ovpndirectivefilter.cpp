#include "connection/openvpn/ovpndirectivefilter.h"

#include <QHash>
#include <QSet>

namespace {

bool isBlank(char c)
{
    // openvpn looks at bytes: only the C locale's white space separates fields.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Directives that run a program, load a library, change openvpn's folder or process, include a
// file or write one (memstats overwrites its file and deletes it at exit), or make openvpn do something
// else than connect (print and exit, make a device).
const QSet<QString>& refusedAlways()
{
    static const QSet<QString> names{
        "up", "down", "down-pre", "route-up", "route-pre-down", "ipchange", "learn-address", "client-connect",
        "client-disconnect", "auth-user-pass-verify", "tls-verify", "tls-crypt-v2-verify", "iproute",
        "dns-updown", "plugin", "script-security", "win-sys", "engine", "providers", "pkcs11-providers",
        "tls-export-cert", "config", "cd", "chroot", "tmp-dir", "daemon", "inetd", "status", "log",
        "log-append", "syslog", "writepid", "replay-persist", "ifconfig-pool-persist", "client-config-dir",
        "genkey", "auth-gen-token-secret", "setcon", "user", "group", "memstats", "help", "version",
        "show-ciphers", "show-digests", "show-engines", "show-tls", "show-curves", "show-groups",
        "show-gateway", "show-pkcs11-ids", "show-adapters", "show-valid-subnets", "show-net", "mktun", "rmtun",
        "test-crypto", "service", "allow-nonadmin", "msg-channel"};
    return names;
}

// Directives only a server needs: they make openvpn accept peers on every interface, push to them, or
// (port-share) write a file per connection. A client configuration never holds them.
const QSet<QString>& serverOnly()
{
    static const QSet<QString> names{
        "server", "server-bridge", "server-ipv6", "tls-server", "client-to-client", "push", "push-reset",
        "push-remove", "port-share", "duplicate-cn", "ifconfig-pool", "ifconfig-ipv6-pool", "ifconfig-push",
        "ifconfig-ipv6-push", "iroute", "iroute-ipv6", "ccd-exclusive", "max-clients", "max-routes-per-client",
        "stale-routes-check", "connect-freq", "connect-freq-initial", "hash-size", "bcast-buffers",
        "verify-client-cert", "username-as-common-name", "auth-gen-token", "auth-user-pass-optional",
        "x509-username-field", "opt-verify", "vlan-tagging", "vlan-accept", "vlan-pvid", "multihome",
        "proto-force", "dh", "tcp-queue-limit", "disable"};
    return names;
}

// Directives the program gives openvpn itself and that must not differ: the adapter it chose and what
// SIGUSR1 means. Its other options follow the configuration on the command line, so they win anyway.
const QSet<QString>& programOwn()
{
    static const QSet<QString> names{"dev-node", "remap-usr1"};
    return names;
}

// Directives a client configuration uses, passed on as they stand (the files they name still checked).
const QSet<QString>& kept()
{
    static const QSet<QString> names{
        // connection
        "client", "pull", "tls-client", "remote", "proto", "port", "lport", "rport", "local", "bind", "nobind",
        "remote-random", "remote-random-hostname", "resolv-retry", "connect-retry", "connect-retry-max",
        "connect-timeout", "server-poll-timeout", "float", "http-proxy", "http-proxy-option",
        "http-proxy-user-pass", "socks-proxy", "socks-proxy-retry", "explicit-exit-notify", "mode",
        // device and routes
        "dev", "dev-type", "tun-mtu", "tun-mtu-extra", "tun-mtu-max", "link-mtu", "mtu-disc", "mtu-test",
        "fragment", "mssfix", "max-packet-size", "txqueuelen", "lladdr", "topology", "ifconfig", "ifconfig-ipv6",
        "ifconfig-noexec", "ifconfig-nowarn", "route", "route-ipv6", "route-gateway", "route-ipv6-gateway",
        "route-metric", "route-noexec", "route-nopull", "route-method", "redirect-gateway", "redirect-private",
        "allow-recursive-routing", "allow-pull-fqdn", "pull-filter", "block-ipv6", "block-outside-dns",
        "dhcp-option", "dns", "ip-win32", "tap-sleep", "dhcp-renew", "dhcp-release", "dhcp-pre-release",
        "register-dns", "windows-driver", "disable-dco", "tun-ipv6", "mark", "bind-dev", "persist-tun",
        "persist-key", "persist-local-ip", "persist-remote-ip", "up-delay", "up-restart",
        // keepalive and timing
        "ping", "ping-exit", "ping-restart", "ping-timer-rem", "keepalive", "inactive", "session-timeout",
        "hand-window", "tran-window", "tls-timeout", "reneg-sec", "reneg-bytes", "reneg-pkts", "tls-exit",
        "single-session", "shaper", "sndbuf", "rcvbuf", "fast-io", "tcp-nodelay", "passtos", "nice", "mlock",
        // crypto
        "cipher", "data-ciphers", "data-ciphers-fallback", "ncp-ciphers", "ncp-disable", "auth", "secret",
        "key-direction", "tls-auth", "tls-crypt", "tls-crypt-v2", "ca", "capath", "cert", "key", "pkcs12",
        "extra-certs", "crl-verify", "cryptoapicert", "peer-fingerprint", "verify-hash", "verify-x509-name",
        "remote-cert-tls", "remote-cert-ku", "remote-cert-eku", "ns-cert-type", "tls-version-min",
        "tls-version-max", "tls-cipher", "tls-ciphersuites", "tls-groups", "tls-cert-profile", "compat-mode",
        "x509-track", "replay-window", "no-replay", "mute-replay-warnings", "auth-nocache", "auth-user-pass",
        "auth-retry", "auth-token", "auth-token-user", "askpass", "static-challenge", "pkcs11-id",
        "pkcs11-id-management", "pkcs11-pin-cache", "pkcs11-private-mode", "pkcs11-protected-authentication",
        "pkcs11-cert-private", "keying-material-exporter", "push-peer-info", "comp-lzo", "comp-noadapt",
        "compress", "allow-compression", "disable-occ", "no-name-remapping", "client-nat",
        // messages
        "verb", "route-delay", "mute", "echo", "setenv", "setenv-safe", "ignore-unknown-option", "machine-readable-output",
        "suppress-timestamps", "status-version", "gremlin", "pause-exit"};
    return names;
}

// Directives that read a file, with the field that names it; "[inline]" data is welcome.
const QHash<QString, int>& fileFields()
{
    static const QHash<QString, int> fields{
        {"ca", 1}, {"capath", 1}, {"cert", 1}, {"key", 1}, {"dh", 1}, {"pkcs12", 1}, {"extra-certs", 1},
        {"tls-auth", 1}, {"tls-crypt", 1}, {"tls-crypt-v2", 1}, {"secret", 1}, {"crl-verify", 1},
        {"auth-user-pass", 1}, {"askpass", 1}, {"http-proxy-user-pass", 1}, {"http-proxy", 3},
        {"socks-proxy", 3}};
    return fields;
}

// Inline blocks that hold data only (keys, certificates, credentials).
const QSet<QString>& dataBlocks()
{
    static const QSet<QString> names{"ca", "cert", "key", "extra-certs", "dh", "pkcs12", "secret", "tls-auth",
                                     "tls-crypt", "tls-crypt-v2", "crl-verify", "peer-fingerprint",
                                     "auth-user-pass", "http-proxy-user-pass"};
    return names;
}

} // namespace

QStringList OvpnDirectiveFilter::fields(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    QStringList out;
    QByteArray field;
    enum { Between, Plain, Double, Single } state = Between;
    bool escaped = false;
    for (const char c : bytes) {
        if (c == 0)
            break; // openvpn reads a C string
        if (!escaped && c == '\\' && state != Single) {
            // Between fields the escaped character is looked at as it stands (a blank is skipped).
            escaped = true;
            continue;
        }
        switch (state) {
        case Between:
            if (isBlank(c))
                break;
            if (c == '#' || c == ';')
                goto done;
            if (!escaped && c == '"')
                state = Double;
            else if (!escaped && c == '\'')
                state = Single;
            else {
                field += c;
                state = Plain;
            }
            break;
        case Plain:
            if (!escaped && isBlank(c)) {
                out << QString::fromUtf8(field);
                field.clear();
                state = Between;
            } else {
                field += c;
            }
            break;
        case Double:
            if (!escaped && c == '"') {
                out << QString::fromUtf8(field);
                field.clear();
                state = Between;
            } else {
                field += c;
            }
            break;
        case Single:
            if (c == '\'') {
                out << QString::fromUtf8(field);
                field.clear();
                state = Between;
            } else {
                field += c;
            }
            break;
        }
        escaped = false;
    }
done:
    if (state != Between)
        out << QString::fromUtf8(field);
    return out;
}

OvpnDirectiveFilter::Disposition OvpnDirectiveFilter::disposition(const QString& name)
{
    if (refusedAlways().contains(name) || serverOnly().contains(name) || programOwn().contains(name)
        || name.startsWith(QLatin1String("management")))
        return Disposition::Refused;
    return kept().contains(name) ? Disposition::Kept : Disposition::Unknown;
}

bool OvpnDirectiveFilter::isInsideFolder(const QString& path)
{
    if (path.isEmpty() || path.startsWith('/') || path.startsWith('\\') || path.contains(':'))
        return false;
    QString p = path;
    p.replace('\\', '/');
    const QStringList parts = p.split('/');
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString OvpnDirectiveFilter::refusedDirective(const QStringList& f)
{
    if (f.isEmpty())
        return QString();
    QString name = f.at(0).toLower();
    int first = 1;
    // "setenv opt X ..." is the directive X, ignored only when openvpn does not know it.
    if (name == QLatin1String("setenv") && f.size() > 2 && f.at(1).toLower() == QLatin1String("opt")) {
        name = f.at(2).toLower();
        first = 3;
    }
    if (name.startsWith(QLatin1String("--")))
        name = name.mid(2);
    if (name.isEmpty())
        return QString();
    if (disposition(name) != Disposition::Kept)
        return name;
    // "mode server" is the server; "mode p2p" is the default.
    if (name == QLatin1String("mode") && (first >= f.size() || f.at(first).toLower() != QLatin1String("p2p")))
        return name;
    const auto it = fileFields().constFind(name);
    if (it != fileFields().constEnd()) {
        const int index = first - 1 + it.value();
        if (index < f.size()) {
            const QString& file = f.at(index);
            const bool proxyWord = (name == QLatin1String("http-proxy"))
                && (file == QLatin1String("auto") || file == QLatin1String("auto-nct"));
            if (!proxyWord && !isInsideFolder(file))
                return name;
        }
    }
    return QString();
}

bool OvpnDirectiveFilter::accept(const QString& line, QString* dropped)
{
    auto refuse = [dropped](const QString& what) {
        if (dropped)
            *dropped = what;
        return false;
    };
    if (line.isEmpty())
        return true;
    if (line.size() > maxLineBytes / 3 && line.toUtf8().size() > maxLineBytes)
        return refuse(QStringLiteral("overlong line"));

    if (m_block == Block::Data || m_block == Block::Refused) {
        // openvpn ends the block at the first line that starts with its closing tag.
        int i = 0;
        while (i < line.size() && line.at(i).unicode() < 128 && isBlank(char(line.at(i).unicode())))
            ++i;
        const bool closes = line.midRef(i).startsWith(m_closeTag);
        const bool refused = m_block == Block::Refused;
        if (closes)
            m_block = Block::None;
        return refused ? refuse(QStringLiteral("<%1>").arg(m_closeTag.mid(2, m_closeTag.size() - 3))) : true;
    }

    const QStringList f = fields(line);
    if (f.size() == 1 && f.at(0).size() > 2 && f.at(0).startsWith('<') && f.at(0).endsWith('>')) {
        const QString tag = f.at(0).mid(1, f.at(0).size() - 2);
        if (tag.startsWith('/')) {
            if (m_inConnection && tag == QLatin1String("/connection")) {
                m_inConnection = false;
                return true;
            }
            return refuse(f.at(0));
        }
        m_closeTag = QStringLiteral("</%1>").arg(tag);
        if (!m_inConnection && tag == QLatin1String("connection")) {
            m_inConnection = true;
            return true;
        }
        // A connection block holds directives only.
        if (!m_inConnection && dataBlocks().contains(tag)) {
            m_block = Block::Data;
            return true;
        }
        m_block = Block::Refused;
        return refuse(f.at(0));
    }
    const QString name = refusedDirective(f);
    if (!name.isEmpty())
        return refuse(name);
    return true;
}

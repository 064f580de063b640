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
// file or write one.
const QSet<QString>& refusedAlways()
{
    static const QSet<QString> names{
        "up", "down", "route-up", "route-pre-down", "ipchange", "learn-address", "client-connect",
        "client-disconnect", "auth-user-pass-verify", "tls-verify", "tls-crypt-v2-verify", "iproute",
        "dns-updown", "plugin", "script-security", "win-sys", "engine", "providers", "pkcs11-providers",
        "tls-export-cert", "config", "cd", "chroot", "tmp-dir", "daemon", "inetd", "status", "log",
        "log-append", "writepid", "replay-persist", "ifconfig-pool-persist", "client-config-dir",
        "genkey", "auth-gen-token-secret", "setcon", "user", "group"};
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
    if (refusedAlways().contains(name) || name.startsWith(QLatin1String("management")))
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

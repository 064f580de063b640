#pragma once
#include <QString>
#include <QStringList>

// What goes into "current.ovpn" besides the server's stored configuration.
struct OvpnConfigParams
{
    QString dns;            // the "DNS" setting; empty leaves the configuration's own
    int encodingType = 0;   // 1 AES-128-CBC, 2 BF-CBC, otherwise AES-256-CBC
    QString code;           // the access code: names the client certificate and key
    bool udp = false;
    QString serverIp;
    int port = 0;
    bool chameleon = false;
    QString obfuscationKey;
    bool proxy = false;
    QString proxyHost;
    int proxyPort = 0;
    // Path of the proxy credentials file; empty when there is none (no auth, or it could not be written).
    QString proxyAuthPath;
};

// The rewrite of a server's stored configuration into the working one.
class OvpnConfigWriter
{
public:
    static QString protocolWord(bool udp) { return udp ? QStringLiteral("udp") : QStringLiteral("tcp-client"); }

    // The directives whose lines rewriteLine may change.
    static const QStringList& rewrittenDirectives();
    // One stored line, rewritten by the first rule that matches it whole; may hold a line break.
    static QString rewriteLine(const QString& line, const OvpnConfigParams& params);
    // A stored configuration beyond any real one (characters) is refused.
    static constexpr int maxStoredSize = 4 * 1024 * 1024;

    // The whole working configuration: every stored line (split at CR LF) rewritten and ended
    // with "\n", then the obfuscation, proxy and "block-outside-dns" directives. Lines that
    // OvpnDirectiveFilter refuses are left out, logged and named in *dropped. Throws Error
    // VPNConfigInvalid for a configuration beyond maxStoredSize.
    static QString build(const QString& stored, const OvpnConfigParams& params, QStringList* dropped = nullptr);

    // Throws Error VPNConfigInvalid when a value would change what a directive says.
    static void validate(const OvpnConfigParams& params);
    // A value fit for one field of a directive: no white space, control character, quote or backslash.
    static bool isPlainToken(const QString& value);
    // A value fit for one line of the credentials file.
    static bool isSingleLine(const QString& value);
};

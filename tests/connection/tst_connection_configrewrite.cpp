#include "connection/openvpn/ovpnconfigwriter.h"
#include "connection/openvpn/ovpndirectivefilter.h"
#include "core/error.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestConfigRewrite : public QObject
{
    Q_OBJECT

    static OvpnConfigParams base()
    {
        // A complete set that validate() accepts. Proxy and chameleon stay off, and inlineBlocks()
        // relies on that when it expects no extra lines at the end.
        OvpnConfigParams p;
        p.dns = QStringLiteral("1.1.1.1");
        p.code = QStringLiteral("123456789012345");
        p.serverIp = QStringLiteral("127.0.0.1");
        p.port = 1194;
        return p;
    }

private slots:
    void rewriteLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QString>("dns");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("expected");

        // A rule has to match the whole line. That is why the same option with a trailing " x"
        // passes unchanged two rows below, and why an empty DNS setting leaves the stored server
        // in place.
        QTest::newRow("dns replaced") << "dhcp-option DNS 8.8.8.8" << false << "1.1.1.1" << 0 << "dhcp-option DNS 1.1.1.1";
        QTest::newRow("dns setting empty keeps line") << "dhcp-option DNS 8.8.8.8" << false << "" << 0 << "dhcp-option DNS 8.8.8.8";
        QTest::newRow("dns with trailing text passes") << "dhcp-option DNS 8.8.8.8 x" << false << "1.1.1.1" << 0 << "dhcp-option DNS 8.8.8.8 x";
        // The cipher in the stored line does not matter, only encodingType does: 1 gives
        // AES-128-CBC, 2 gives BF-CBC, and 0 or an unknown number such as 7 gives AES-256-CBC.
        QTest::newRow("cipher default") << "cipher BF-CBC" << false << "" << 0 << "cipher AES-256-CBC";
        QTest::newRow("cipher aes128") << "cipher AES-256-GCM" << false << "" << 1 << "cipher AES-128-CBC";
        QTest::newRow("cipher bf") << "cipher AES-256-CBC" << false << "" << 2 << "cipher BF-CBC";
        QTest::newRow("cipher unknown type") << "cipher x" << false << "" << 7 << "cipher AES-256-CBC";
        // Contains "cipher" but does not begin with it, so the rule must be tied to the start of
        // the line.
        QTest::newRow("data-ciphers untouched") << "data-ciphers AES-256-GCM" << false << "" << 1 << "data-ciphers AES-256-GCM";
        // The 15 digits in the file name are replaced by the code from the parameters. The short
        // number 1234 below does not fit the pattern and stays as it is.
        QTest::newRow("cert") << "cert in_000000000000000.crt" << false << "" << 0 << "cert in_123456789012345.crt";
        QTest::newRow("key") << "key in_000000000000000.key" << false << "" << 0 << "key in_123456789012345.key";
        QTest::newRow("cert short number passes") << "cert in_1234.crt" << false << "" << 0 << "cert in_1234.crt";
        // The added line break is part of the returned text, so one stored line becomes two in the
        // finished configuration.
        QTest::newRow("ns-cert-type gets blank line") << "ns-cert-type server" << false << "" << 0 << "ns-cert-type server\n";
        // Address and port are both replaced, but only if the line has exactly these two fields
        // and the first is an IPv4 address. A host name or a third field makes the line pass as
        // stored.
        QTest::newRow("remote by address") << "remote 10.0.0.1 443" << false << "" << 0 << "remote 127.0.0.1 1194";
        QTest::newRow("remote by host name passes") << "remote vpn.example.invalid 443" << false << "" << 0 << "remote vpn.example.invalid 443";
        QTest::newRow("remote with proto field passes") << "remote 10.0.0.1 443 udp" << false << "" << 0 << "remote 10.0.0.1 443 udp";
        // The plain words tcp and udp are turned into the protocol in use, and TCP is written as
        // tcp-client. A line that already says tcp-client is left alone, even with udp set.
        QTest::newRow("proto tcp for tcp") << "proto udp" << false << "" << 0 << "proto tcp-client";
        QTest::newRow("proto udp for udp") << "proto tcp" << true << "" << 0 << "proto udp";
        QTest::newRow("proto tcp-client passes") << "proto tcp-client" << true << "" << 0 << "proto tcp-client";
        // The line is emptied and not removed, so the lines after it keep their places. Only the
        // bare directive is matched; with a count it passes.
        QTest::newRow("exit notify blanked for tcp") << "explicit-exit-notify" << false << "" << 0 << "";
        QTest::newRow("exit notify kept for udp") << "explicit-exit-notify" << true << "" << 0 << "explicit-exit-notify";
        QTest::newRow("exit notify with count passes") << "explicit-exit-notify 2" << false << "" << 0 << "explicit-exit-notify 2";
        QTest::newRow("other line") << "verb 3" << false << "1.1.1.1" << 0 << "verb 3";
        QTest::newRow("case matters") << "Cipher AES-128-CBC" << false << "" << 1 << "Cipher AES-128-CBC";
        QTest::newRow("empty line") << "" << false << "" << 0 << "";
    }
    void rewriteLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, udp);
        QFETCH(QString, dns);
        QFETCH(int, encoding);
        QFETCH(QString, expected);
        OvpnConfigParams p = base();
        p.udp = udp;
        p.dns = dns;
        p.encodingType = encoding;
        QCOMPARE(OvpnConfigWriter::rewriteLine(line, p), expected);
    }

    void build_data()
    {
        QTest::addColumn<bool>("chameleon");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("authPath");
        QTest::addColumn<QString>("tail");

        // Blank lines are compared exactly. The empty last line of the stored text is followed by
        // one more, except when the proxy line is the only addition, where a single blank line
        // remains.
        QTest::newRow("plain") << false << false << "" << "verb 3\n\n\nblock-outside-dns";
        QTest::newRow("chameleon") << true << false << "" << "verb 3\n\n\nobfuscate KEY1\nblock-outside-dns";
        QTest::newRow("chameleon and proxy") << true << true << ""
                                             << "verb 3\n\n\nobfuscate KEY1\nhttp-proxy proxy.local 3128\nblock-outside-dns";
        QTest::newRow("proxy alone") << false << true << "" << "verb 3\n\nhttp-proxy proxy.local 3128\nblock-outside-dns";
        // A path to a credentials file adds both the path and the word basic; without a path
        // neither is written.
        QTest::newRow("proxy with auth") << false << true << "/proxy.auth"
                                         << "verb 3\n\nhttp-proxy proxy.local 3128 /proxy.auth basic\nblock-outside-dns";
        // openvpn separates arguments at blanks, so an unquoted path would be read as two
        // arguments.
        QTest::newRow("auth path with space is quoted")
            << false << true << "/a b/proxy.auth" << "verb 3\n\nhttp-proxy proxy.local 3128 \"/a b/proxy.auth\" basic\nblock-outside-dns";
    }
    void build()
    {
        QFETCH(bool, chameleon);
        QFETCH(bool, proxy);
        QFETCH(QString, authPath);
        QFETCH(QString, tail);
        OvpnConfigParams p = base();
        p.chameleon = chameleon;
        // Key, proxy host and port are set in every row, so only the chameleon and proxy switches
        // decide whether their lines appear.
        p.obfuscationKey = QStringLiteral("KEY1");
        p.proxy = proxy;
        p.proxyHost = QStringLiteral("proxy.local");
        p.proxyPort = 3128;
        p.proxyAuthPath = authPath;
        // The stored text ends with CR LF, which leaves one empty last line.
        const QString out = OvpnConfigWriter::build(QStringLiteral("remote 10.1.2.3 1\r\nverb 3\r\n"), p);
        // The first line is checked by itself and cut off below, so the rows only list what
        // follows it. The expected line ends with a bare LF, which shows that the CR of the stored
        // text is gone.
        QVERIFY2(out.startsWith(QStringLiteral("remote 127.0.0.1 1194\n")), qPrintable(out));
        QCOMPARE(out.mid(out.indexOf('\n') + 1), tail);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("dropped"); // empty: the line passes

        // Directives that run a program or load a library.
        QTest::newRow("up") << "up /bin/sh" << "up";
        QTest::newRow("down") << "down C:\\x.bat" << "down";
        QTest::newRow("route-up") << "route-up \"cmd /c x\"" << "route-up";
        QTest::newRow("ipchange") << "ipchange x" << "ipchange";
        QTest::newRow("tls-verify") << "tls-verify x" << "tls-verify";
        QTest::newRow("learn-address") << "learn-address x" << "learn-address";
        QTest::newRow("auth-user-pass-verify") << "auth-user-pass-verify x via-env" << "auth-user-pass-verify";
        QTest::newRow("iproute") << "iproute /tmp/x" << "iproute";
        QTest::newRow("plugin") << "plugin evil.dll" << "plugin";
        QTest::newRow("script-security") << "script-security 3" << "script-security";
        QTest::newRow("win-sys") << "win-sys C:\\evil" << "win-sys";
        QTest::newRow("engine") << "engine dynamic" << "engine";
        QTest::newRow("providers") << "providers legacy evil" << "providers";
        // Folders, included files and written files.
        QTest::newRow("cd") << "cd /" << "cd";
        QTest::newRow("config") << "config other.ovpn" << "config";
        QTest::newRow("tmp-dir") << "tmp-dir /tmp" << "tmp-dir";
        QTest::newRow("status") << "status status.txt" << "status";
        QTest::newRow("log") << "log x.log" << "log";
        QTest::newRow("log-append") << "log-append x.log" << "log-append";
        QTest::newRow("writepid") << "writepid x.pid" << "writepid";
        QTest::newRow("management") << "management 0.0.0.0 7505" << "management";
        QTest::newRow("management-hold") << "management-hold" << "management-hold";
        QTest::newRow("daemon") << "daemon" << "daemon";
        QTest::newRow("memstats") << "memstats stats.bin" << "memstats";
        QTest::newRow("memstats elsewhere") << "memstats C:\\Users\\me\\thesis.docx" << "memstats";
        QTest::newRow("setenv opt memstats") << "setenv opt memstats x" << "memstats";
        // What makes the client a server, listening on every interface.
        QTest::newRow("server") << "server 10.8.0.0 255.255.255.0" << "server";
        QTest::newRow("server-bridge") << "server-bridge" << "server-bridge";
        QTest::newRow("mode server") << "mode server" << "mode";
        QTest::newRow("mode alone") << "mode" << "mode";
        QTest::newRow("tls-server") << "tls-server" << "tls-server";
        QTest::newRow("client-to-client") << "client-to-client" << "client-to-client";
        QTest::newRow("push") << "push \"route 10.0.0.0 255.0.0.0\"" << "push";
        QTest::newRow("port-share") << "port-share 127.0.0.1 443 C:\\Users\\Public" << "port-share";
        QTest::newRow("ifconfig-pool") << "ifconfig-pool 10.8.0.2 10.8.0.9" << "ifconfig-pool";
        // The program's own choices.
        QTest::newRow("dev-node") << "dev-node {00000000-0000-0000-0000-000000000000}" << "dev-node";
        QTest::newRow("remap-usr1") << "remap-usr1 SIGHUP" << "remap-usr1";
        // Not a client directive the filter knows: not passed.
        QTest::newRow("unknown") << "future-option x" << "future-option";
        QTest::newRow("setenv opt unknown") << "setenv opt future-option x" << "future-option";
        // Spellings openvpn reads as the same directive.
        QTest::newRow("leading dashes") << "--up x" << "up";
        QTest::newRow("quoted name") << "\"up\" x" << "up";
        QTest::newRow("indented") << " \tup x" << "up";
        QTest::newRow("escaped blank before") << "\\ up x" << "up";
        QTest::newRow("escaped letter") << "\\up x" << "up";
        QTest::newRow("setenv opt") << "setenv opt up x" << "up";
        QTest::newRow("upper case") << "UP x" << "up";
        QTest::newRow("overlong line") << "verb 3" + QString(250, ' ') + "up /bin/sh" << "overlong line";
        // Files outside the folder.
        QTest::newRow("ca absolute") << "ca /etc/ssl/ca.pem" << "ca";
        QTest::newRow("key on a drive") << "key C:\\Windows\\x.key" << "key";
        QTest::newRow("cert climbing") << "cert ../../x.crt" << "cert";
        QTest::newRow("tls-auth share") << "tls-auth \\\\host\\share\\ta.key 1" << "tls-auth";
        QTest::newRow("auth-user-pass file") << "auth-user-pass /etc/passwd" << "auth-user-pass";
        QTest::newRow("http-proxy auth file") << "http-proxy p 8080 /etc/shadow basic" << "http-proxy";
        QTest::newRow("inline block of a script") << "<up>" << "<up>";
        QTest::newRow("closing tag alone") << "</connection>" << "</connection>";

        // What a server's configuration needs passes.
        QTest::newRow("remote") << "remote 10.0.0.1 443" << "";
        QTest::newRow("cipher") << "cipher AES-256-CBC" << "";
        QTest::newRow("ca inside folder") << "ca ca.crt" << "";
        QTest::newRow("cert by code") << "cert in_123456789012345.crt" << "";
        QTest::newRow("tls-auth inside folder") << "tls-auth keys/ta.key 1" << "";
        QTest::newRow("auth-user-pass prompt") << "auth-user-pass" << "";
        QTest::newRow("http-proxy auto") << "http-proxy p 8080 auto" << "";
        QTest::newRow("comment naming up") << "# up /bin/sh" << "";
        QTest::newRow("semicolon comment") << "; plugin x.dll" << "";
        QTest::newRow("setenv") << "setenv FOO up" << "";
        QTest::newRow("inline ca") << "<ca>" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("block-outside-dns") << "block-outside-dns" << "";
        QTest::newRow("up-delay is no hook") << "up-delay" << "";
        QTest::newRow("client") << "client" << "";
        QTest::newRow("tls-client") << "tls-client" << "";
        QTest::newRow("port") << "port 1194" << "";
        QTest::newRow("proto udp") << "proto udp" << "";
        QTest::newRow("mode p2p") << "mode p2p" << "";
        QTest::newRow("verb, overridden") << "verb 3" << "";
    }
    void filter()
    {
        QFETCH(QString, line);
        QFETCH(QString, dropped);
        OvpnDirectiveFilter f;
        QString name;
        QCOMPARE(f.accept(line, &name), dropped.isEmpty());
        if (!dropped.isEmpty())
            QCOMPARE(name, dropped);
    }

    // Every option the openvpn the program starts knows is sorted: kept, rewritten or refused.
    void everyOptionIsSorted()
    {
        QProcess openvpn;
        openvpn.setProcessChannelMode(QProcess::MergedChannels);
        openvpn.start(QStringLiteral(ZV_BIN_DIR "/ovpn/x86/openvpn.exe"), {QStringLiteral("--help")});
        QVERIFY(openvpn.waitForFinished(60000));
        const QString help = QString::fromLocal8Bit(openvpn.readAll());
        QSet<QString> names;
        static const QRegularExpression option(QStringLiteral("(?:^|[\\s,|])--([a-z0-9][a-z0-9-]*[a-z0-9])(?![-*a-z0-9])"),
                                               QRegularExpression::MultilineOption);
        for (auto it = option.globalMatch(help); it.hasNext();)
            names.insert(it.next().captured(1));
        QVERIFY2(names.size() > 200, qPrintable(help.left(2000)));
        QStringList kept, rewritten, refused, unsorted;
        for (const QString& name : names) {
            switch (OvpnDirectiveFilter::disposition(name)) {
            case OvpnDirectiveFilter::Disposition::Kept:
                (OvpnConfigWriter::rewrittenDirectives().contains(name) ? rewritten : kept) << name;
                break;
            case OvpnDirectiveFilter::Disposition::Refused:
                refused << name;
                break;
            case OvpnDirectiveFilter::Disposition::Unknown:
                unsorted << name;
                break;
            }
        }
        for (QStringList* list : {&kept, &rewritten, &refused, &unsorted})
            list->sort();
        qInfo().noquote() << "kept:" << kept.join(' ') << "\nrewritten:" << rewritten.join(' ')
                          << "\nrefused:" << refused.join(' ');
        QVERIFY2(unsorted.isEmpty(), qPrintable(unsorted.join(' ')));
        for (const char* serverOnly : {"server", "server-bridge", "tls-server", "client-to-client", "push", "port-share",
                                       "memstats", "dev-node"})
            QVERIFY2(refused.contains(QLatin1String(serverOnly)), serverOnly);
        // What the writer rewrites must reach it.
        for (const QString& name : OvpnConfigWriter::rewrittenDirectives())
            QCOMPARE(OvpnDirectiveFilter::disposition(name), OvpnDirectiveFilter::Disposition::Kept);
    }

    void inlineBlocks()
    {
        // Data blocks pass whole; a block of an unknown kind is dropped to its end; directives
        // inside a connection block are checked; LF-only lines are checked one by one.
        const QString stored = QStringLiteral(
            "<ca>\r\n-----BEGIN CERTIFICATE-----\r\nup x\r\n</ca>\r\n"
            "<up>\r\n/bin/sh -c evil\r\n</up>\r\n"
            "<connection>\r\nremote 10.0.0.1 443\r\nplugin x.dll\r\n</connection>\r\n"
            "verb 3\nup /bin/sh\r\n"
            "<key>\r\nk\r\n  </key>\r\ndown x\r\n");
        QStringList dropped;
        // Three details to follow: "up x" survives because it is data inside <ca>, the remote line
        // in <connection> is rewritten like one outside, and the indented "  </key>" does end its
        // block, or "down x" would have passed as key data.
        const QString out = OvpnConfigWriter::build(stored, base(), &dropped);
        QCOMPARE(out.left(out.indexOf("\nblock-outside-dns")),
                 QStringLiteral("<ca>\n-----BEGIN CERTIFICATE-----\nup x\n</ca>\n"
                                "<connection>\nremote 127.0.0.1 1194\n</connection>\n"
                                "verb 3\n<key>\nk\n  </key>\n\n"));
        // The dropped block is reported once per line, so its opening tag, its command and its
        // closing tag give "<up>" three times. The other names follow in the order of the text.
        QCOMPARE(dropped, QStringList({"<up>", "<up>", "<up>", "plugin", "up", "down"}));
    }

    void rewriteIsLinear()
    {
        // Empty lines are the cheapest way to many lines; a real configuration has a few hundred.
        QString stored;
        // 524288 line ends of two characters make exactly 1 MiB, which has to lie within
        // maxStoredSize, since build() must not throw here. With this many lines, work that grows
        // with the square of their number could not meet the limit of one second.
        for (int i = 0; i < 1024 * 1024 / 2; ++i)
            stored += QStringLiteral("\r\n");
        QElapsedTimer t;
        t.start();
        const QString out = OvpnConfigWriter::build(stored, base());
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(out.endsWith("block-outside-dns"));

        // A single character above the limit makes build() throw, so a longer text is never
        // shortened silently.
        QVERIFY_EXCEPTION_THROWN(OvpnConfigWriter::build(QString(OvpnConfigWriter::maxStoredSize + 1, 'x'), base()),
                                 Error);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");

        // DNS and server have to be literal addresses, and DNS may be IPv6 as well. Only the proxy
        // may be given by host name.
        QTest::newRow("dns ipv4") << "dns" << "9.9.9.9" << true;
        QTest::newRow("dns ipv6") << "dns" << "2606:4700::1111" << true;
        QTest::newRow("dns host name") << "dns" << "dns.example" << false;
        // Values are written into lines of the configuration, so a line break inside one would
        // begin a directive of its own.
        QTest::newRow("dns with line break") << "dns" << "1.1.1.1\nup /bin/sh" << false;
        QTest::newRow("code digits") << "code" << "123456789012345" << true;
        // The code becomes part of the certificate and key file names, as in
        // in_123456789012345.crt, so path parts would lead to files elsewhere.
        QTest::newRow("code path") << "code" << "../../etc/x" << false;
        QTest::newRow("code line break") << "code" << "1\nscript-security 3" << false;
        QTest::newRow("server ip name") << "serverIp" << "host.example" << false;
        QTest::newRow("server ip empty") << "serverIp" << "" << false;
        QTest::newRow("proxy host") << "proxyHost" << "proxy.local" << true;
        // A blank would end the host argument early, and 80 would then be read as the port.
        QTest::newRow("proxy host space") << "proxyHost" << "proxy.local 80 x" << false;
        QTest::newRow("proxy host quote") << "proxyHost" << "a\"b" << false;
        QTest::newRow("proxy host line break") << "proxyHost" << "a\r\nup x" << false;
        // Zero and 70000 lie on either side of the valid port range 1 to 65535.
        QTest::newRow("proxy port zero") << "proxyPort" << "0" << false;
        QTest::newRow("proxy port high") << "proxyPort" << "70000" << false;
        QTest::newRow("obfuscation key missing") << "obfuscationKey" << "" << false;
        QTest::newRow("obfuscation key space") << "obfuscationKey" << "a b" << false;
    }
    void validate()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        OvpnConfigParams p = base();
        // Proxy and chameleon are both switched on with valid values, so their checks take part in
        // every row and the one field changed below is the only possible cause of a refusal.
        p.proxy = true;
        p.proxyHost = QStringLiteral("proxy.local");
        p.proxyPort = 3128;
        p.chameleon = true;
        p.obfuscationKey = QStringLiteral("KEY1");
        // A field name that matches none of these branches would leave the parameters valid, so a
        // new row with ok set to false also needs its branch here.
        if (field == "dns") p.dns = value;
        else if (field == "code") p.code = value;
        else if (field == "serverIp") p.serverIp = value;
        else if (field == "proxyHost") p.proxyHost = value;
        else if (field == "proxyPort") p.proxyPort = value.toInt();
        else if (field == "obfuscationKey") p.obfuscationKey = value;
        bool threw = false;
        // Caught by hand because the same body serves rows that must throw and rows that must not.
        // A refusal also has to carry the code VPNConfigInvalid; any other Error fails the row.
        try {
            OvpnConfigWriter::validate(p);
        } catch (const Error& e) {
            threw = true;
            QCOMPARE(e.code(), Error::VPNConfigInvalid);
        }
        QCOMPARE(!threw, ok);
    }
};

QTEST_GUILESS_MAIN(TestConfigRewrite)
#include "tst_connection_configrewrite.moc"

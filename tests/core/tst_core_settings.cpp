#include "core/appsettings.h"
#include "buildconfig.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"
#include "testenv.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using KS = AppSettings::KillSwitch;

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    // Borrowed from AppSettings::instance() and never deleted here. It can outlive many work
    // directories because it keeps no values of its own and goes to the file each time.
    AppSettings* s = nullptr;

    // Gives the raw file bytes, or nothing when the file does not exist. A check that some text is
    // absent therefore also passes without a file.
    QByteArray fileText() const
    {
        QFile f(m_dir->filePath(AppSettings::defaultFileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeRaw(const QString& key, const QVariant& value)
    {
        // The temporary object is destroyed at the end of the statement, which writes the value
        // out before the next getter runs. The value goes in as given, without encryption or
        // signals.
        QSettings(AppSettings::defaultFileName(), QSettings::IniFormat).setValue(key, value);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SettingsCipher::initCrypto());
        s = AppSettings::instance();
    }
    void init() { m_dir = std::make_unique<zvtest::TestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void freshFileDefaults()
    {
        QCOMPARE(s->getTypeCon(), 2);
        QCOMPARE(s->getEncodingType(), 0);
        QCOMPARE(s->getDNS(), QStringLiteral("1.1.1.1"));
        QCOMPARE(s->getChameleon(), true);
        QCOMPARE(s->getBlockIPv6(), false);
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);
        QCOMPARE(s->getShowOptimalServer(), false);
        QCOMPARE(s->getCode(), QString());
        QCOMPARE(s->getSetFirewall(), QString());
        QCOMPARE(s->pptpPwd(), QString());
        QCOMPARE(s->getTestPortEnabled(), false);
        QCOMPARE(s->getConnectToLastUsedServer(), false);
        QCOMPARE(s->getConnectToStartServer(), false);
        QCOMPARE(s->getMinimizeAfterConnection(), false);
        QCOMPARE(s->getLastUsedServerCode(), QString());
        // An absent entry reads as -1; compare wrongFormReadsAsZero, where unreadable text gives
        // 0.
        QCOMPARE(s->getLastUsedServerId(), -1);
        QCOMPARE(s->startServerByName(), QString());
        QCOMPARE(s->getStartServerCode(), QString());
        QCOMPARE(s->startServerID(), -1);
        QCOMPARE(s->getEnableProxy(), false);
        QCOMPARE(s->getEnableProxyOVPN(), false);
        QCOMPARE(s->getProxyEnableAuth(), false);
        QCOMPARE(s->getProxyIsValid(), false);
        QCOMPARE(s->getProxyType(), Zentrava::HTTP);
        QCOMPARE(s->getProxyHost(), QString());
        QCOMPARE(s->getProxyPort(), ushort(0));
        QCOMPARE(s->getProxyAuthLogin(), QString());
        QCOMPARE(s->getProxyAuthPwd(), QString());
        QCOMPARE(s->bypassEnabled(), false);
        QVERIFY(s->bypassList().isEmpty());
        // With no entry in the file, this and the next three values come from the build
        // configuration.
        QCOMPARE(s->backendBaseAddress(), QStringLiteral(ZV_BACKEND_BASE_ADDRESS));
        QCOMPARE(s->inTunnelAddress(), QStringLiteral(ZV_IN_TUNNEL_ADDRESS));
        QCOMPARE(s->defaultWebSiteHost(), QStringLiteral(ZV_DEFAULT_WEBSITE_HOST));
        QCOMPARE(s->instanceKey(), QStringLiteral(ZV_INSTANCE_KEY));
        QCOMPARE(s->defaultFileName(), QStringLiteral("Zentrava"));
        // Reading secrets that are absent marks nothing as failed.
        QVERIFY(!SettingsCipher::cryptoFailed());
        QVERIFY(!QFile::exists(m_dir->filePath("Zentrava"))); // reads create no file
    }

    void roundTrips()
    {
        s->setTypeConnection(4);
        s->setEncodingType(1);
        s->setDNS("9.9.9.9");
        s->setChameleon(false);
        s->setBlockIPv6(true);
        s->setKillSwitch(AppSettings::KSDuringAppLaunch);
        s->setShowOptimalServer(true);
        s->setConnectToLastUsedServer(true);
        s->setConnectToStartServer(true);
        s->setMinimizeAfterConnection(true);
        s->setLastUsedServerCode("DE");
        s->setLastUsedServerId(17);
        s->setStartServerByName("Frankfurt 2");
        s->setStartServerCode("NL");
        s->setStartServerID(5);
        s->setEnableProxy(true);
        s->setEnableProxyOVPN(true);
        s->setProxyEnableAuth(true);
        s->setProxyType(Zentrava::SOCKS5);
        s->setProxyHost("127.0.0.1");
        s->setProxyPort(65535);
        // Comes after type, host and port, because each of those setters clears the flag.
        s->setProxyIsValid(true);
        s->setProxyAuthLogin("user");
        s->setBackendBaseAddress("http://127.0.0.1:8080");
        s->setInstanceKey("k1");

        QCOMPARE(s->getTypeCon(), 4);
        QCOMPARE(s->getEncodingType(), 1);
        QCOMPARE(s->getDNS(), QStringLiteral("9.9.9.9"));
        QCOMPARE(s->getChameleon(), false);
        QCOMPARE(s->getBlockIPv6(), true);
        QCOMPARE(s->killSwitch(), AppSettings::KSDuringAppLaunch);
        QCOMPARE(s->getShowOptimalServer(), true);
        QCOMPARE(s->getConnectToLastUsedServer(), true);
        QCOMPARE(s->getConnectToStartServer(), true);
        QCOMPARE(s->getMinimizeAfterConnection(), true);
        QCOMPARE(s->getLastUsedServerCode(), QStringLiteral("DE"));
        QCOMPARE(s->getLastUsedServerId(), 17);
        QCOMPARE(s->startServerByName(), QStringLiteral("Frankfurt 2"));
        QCOMPARE(s->getStartServerCode(), QStringLiteral("NL"));
        QCOMPARE(s->startServerID(), 5);
        QCOMPARE(s->getEnableProxy(), true);
        QCOMPARE(s->getEnableProxyOVPN(), true);
        QCOMPARE(s->getProxyEnableAuth(), true);
        QCOMPARE(s->getProxyType(), Zentrava::SOCKS5);
        QCOMPARE(s->getProxyHost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(s->getProxyPort(), ushort(65535));
        QCOMPARE(s->getProxyIsValid(), true);
        QCOMPARE(s->getProxyAuthLogin(), QStringLiteral("user"));
        QCOMPARE(s->backendBaseAddress(), QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(s->instanceKey(), QStringLiteral("k1"));

        // Values are in the file, not in the object: a QSettings of our own sees them.
        QSettings file("Zentrava", QSettings::IniFormat);
        QCOMPARE(file.value("AutostartParams/LastUsedServerId").toInt(), 17);
        QCOMPARE(file.value("Proxy/Port").toInt(), 65535);
        // The kill switch is stored as the enumerator's number, 1 for KSDuringAppLaunch.
        // Renumbering the enum would change the meaning of existing files.
        QCOMPARE(file.value("KillSwitch").toInt(), 1);
        QCOMPARE(file.value("ShowOptimalServer").toString(), QStringLiteral("true"));
        // A change made from outside must show up in the very next getter, so caching in
        // AppSettings would break this.
        file.setValue("DNS", "8.8.4.4");
        file.sync();
        QCOMPARE(s->getDNS(), QStringLiteral("8.8.4.4"));
    }

    // A value of the wrong form reads as the zero value, not as the default.
    void wrongFormReadsAsZero()
    {
        writeRaw("AutostartParams/LastUsedServerId", "abc");
        writeRaw("AutostartParams/StartServerID", "x1");
        writeRaw("Proxy/Port", "70000");
        writeRaw("Chameleon", "maybe");
        QCOMPARE(s->getLastUsedServerId(), 0);
        QCOMPARE(s->startServerID(), 0);
        QCOMPARE(s->getProxyPort(), ushort(0));
        QCOMPARE(s->getChameleon(), false);
    }

    // A kill-switch value outside the enumeration is the default mode, said once in the log; the page
    // shows that mode, and the next write stores a valid value.
    void invalidKillSwitchIsTheDefault_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("-1") << "-1";
        QTest::newRow("7") << "7";
        QTest::newRow("2147483647") << "2147483647";
        QTest::newRow("abc") << "abc";
    }
    void invalidKillSwitchIsTheDefault()
    {
        QFETCH(QString, raw);
        writeRaw("KillSwitch", raw);
        QSignalSpy changed(s, &AppSettings::killSwitchChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invalid KillSwitch setting \"" + QRegularExpression::escape(raw)));
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);
        QCOMPARE(s->property("killSwitch").toInt(), int(AppSettings::KSNever)); // what the settings page reads
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);                          // no second warning
        s->setKillSwitch(AppSettings::KSNever);
        QCOMPARE(changed.count(), 0); // the mode in force did not change
        QSettings file(m_dir->filePath("Zentrava"), QSettings::IniFormat);
        QCOMPARE(file.value("KillSwitch").toString(), QStringLiteral("2"));
        writeRaw("KillSwitch", raw);
        s->setKillSwitch(AppSettings::KSDuringAppLaunch);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s->killSwitch(), AppSettings::KSDuringAppLaunch);
    }

    void changeSignalsOnlyOnChange()
    {
        // Each of these setters compares with the current value first; equal values cause neither
        // a signal nor, as the missing file shows, a write.
        QSignalSpy ks(s, &AppSettings::killSwitchChanged);
        QSignalSpy opt(s, &AppSettings::showOptimalServerChanged);
        QSignalSpy pwd(s, &AppSettings::pptpPwdChanged);
        QSignalSpy bypass(s, &AppSettings::bypassEnabledChanged);
        s->setKillSwitch(AppSettings::KSNever); // the default already
        s->setShowOptimalServer(false);
        s->setPptpPwd(QString());
        s->setBypassEnabled(false);
        QCOMPARE(ks.count() + opt.count() + pwd.count() + bypass.count(), 0);
        QVERIFY(!QFile::exists(m_dir->filePath("Zentrava")));

        // The first pass changes the values, the second repeats them, so each counter must stop at
        // 1.
        for (int i = 0; i < 2; ++i) {
            s->setKillSwitch(AppSettings::KSWithConnectedVPN);
            s->setShowOptimalServer(true);
            s->setPptpPwd("pptp-secret");
            s->setBypassEnabled(true);
        }
        QCOMPARE(ks.count(), 1);
        QCOMPARE(opt.count(), 1);
        QCOMPARE(pwd.count(), 1);
        QCOMPARE(bypass.count(), 1);
        QCOMPARE(s->pptpPwd(), QStringLiteral("pptp-secret"));
    }

    void proxyValidityIsResetByItsAddress()
    {
        s->setProxyIsValid(true);
        s->setProxyHost("127.0.0.1");
        QCOMPARE(s->getProxyIsValid(), false);
        s->setProxyIsValid(true);
        s->setProxyPort(3128);
        QCOMPARE(s->getProxyIsValid(), false);
        s->setProxyIsValid(true);
        // HTTP is already in effect here, yet the flag is cleared: the call alone is enough, no
        // change is needed.
        s->setProxyType(Zentrava::HTTP);
        QCOMPARE(s->getProxyIsValid(), false);
        s->setProxyIsValid(true);
        // Credentials and the on switch are not part of the address and leave the flag alone.
        s->setProxyAuthLogin("x");
        s->setProxyAuthPwd("y");
        s->setEnableProxy(true);
        QCOMPARE(s->getProxyIsValid(), true);
    }

    // Every secret is unreadable in the file and decrypts back.
    void secretsEncryptedInFile()
    {
        const QString code = "CODE-7731-SECRET";
        s->setCode(code);
        s->setProxyAuthPwd("proxy-pass-123");
        s->setPptpPwd("pptp-pass-456");
        s->setFirewall("/opt/zentrava/firewall-path");
        QVERIFY(s->setObfuscationKey("obfuscation-key-abcdef"));
        QVERIFY(s->setL2tpPresharedKey("presharedkeyxy"));
        QVERIFY(s->setTestCodeSigningSecret("signingsecret0123456789ABCDEFGHI"));
        QVERIFY(AppSettings::writeSecret("userCodes", "1/code", "USER-CODE-99"));

        const QByteArray text = fileText();
        // Fragments are searched for, so that a partly readable secret is caught too.
        for (const char* secret : {"CODE-7731", "proxy-pass", "pptp-pass", "firewall-path", "obfuscation-key",
                                   "presharedkeyxy", "signingsecret", "USER-CODE"})
            QVERIFY2(!text.contains(secret), secret);
        // QSettings marks a QByteArray in an ini file this way, which shows that ciphertext was
        // written as bytes and not as text.
        QVERIFY(text.contains("@ByteArray("));

        QCOMPARE(s->getCode(), code);
        QCOMPARE(s->getProxyAuthPwd(), QStringLiteral("proxy-pass-123"));
        QCOMPARE(s->pptpPwd(), QStringLiteral("pptp-pass-456"));
        QCOMPARE(s->getSetFirewall(), QStringLiteral("/opt/zentrava/firewall-path"));
        QCOMPARE(s->obfuscationKey(), QStringLiteral("obfuscation-key-abcdef"));
        QCOMPARE(s->l2tpPresharedKey(), QStringLiteral("presharedkeyxy"));
        QCOMPARE(s->testCodeSigningSecret(), QStringLiteral("signingsecret0123456789ABCDEFGHI"));
        QCOMPARE(AppSettings::readSecret("userCodes", "1/code"), QStringLiteral("USER-CODE-99"));
        // Encryption gives the same bytes for the same text and key, so the stored value can be
        // compared with a fresh encryption. The empty group addresses a top-level key.
        QCOMPARE(AppSettings::readSetting<QByteArray>({}, "Code", {}), SettingsCipher::encrypt(code.toUtf8()));
    }

    void plainSecretsFromEarlierVersionsRead()
    {
        // Strings carry no @ByteArray mark in the file, unlike encrypted values. The getters must
        // return such plain text unchanged instead of trying to decrypt it.
        writeRaw("Code", "OLD-CODE");
        writeRaw("pptpPwd", "oldpptp");
        writeRaw("Proxy/Pwd", "oldproxy");
        writeRaw("Service/obfuscationKey", "plainobfuscation");
        QCOMPARE(s->getCode(), QStringLiteral("OLD-CODE"));
        QCOMPARE(s->pptpPwd(), QStringLiteral("oldpptp"));
        QCOMPARE(s->getProxyAuthPwd(), QStringLiteral("oldproxy"));
        QCOMPARE(s->obfuscationKey(), QStringLiteral("plainobfuscation"));
        // Writing again stores it encrypted.
        s->setCode("OLD-CODE");
        QVERIFY(!fileText().contains("OLD-CODE"));
        QCOMPARE(s->getCode(), QStringLiteral("OLD-CODE"));
    }

    void undecryptableSecretReadsEmpty()
    {
        // A byte array of two whole blocks is taken for ciphertext and fails in the final
        // decryption step. The getter then returns empty text, not the stored bytes, and the
        // failure flag stays clear because a key exists.
        writeRaw("Code", QByteArray(32, 'z'));
        QTest::ignoreMessage(QtWarningMsg, "Decrypt: EVP_DecryptFinal failed");
        QCOMPARE(s->getCode(), QString());
        QVERIFY(!SettingsCipher::cryptoFailed());
    }

    void missingServiceSecretIsReported()
    {
        // With a built-in key the getter has something to return, so the missing case cannot be
        // produced.
        if (!QByteArray(ZV_OBFUSCATION_KEY).isEmpty())
            QSKIP("this build has an obfuscation key default");
        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No OpenVPN obfuscation key is configured"));
        QCOMPARE(s->obfuscationKey(&error), QString());
        QVERIFY(error.contains("Service/obfuscationKey"));
    }

    // Program paths as keys round-trip; entries written the old way (nested groups) still read.
    void bypassListRoundTrips()
    {
        QSignalSpy changed(s, &AppSettings::bypassListChanged);
        const QString win = "C:\\Program Files\\Browser\\browser.exe";
        // A slash separates groups in QSettings keys, so a path needs encoding to stay one key.
        // The space and the percent sign must come back unchanged as well.
        const QString posixPath = "/usr/lib/app 100%/bin/app";
        s->setBypassEnabled(true);
        s->setIsSelectedProgramBypass(win, "C:\\Program Files\\Browser\\browser.exe");
        s->setIsSelectedProgramBypass(posixPath, "/usr/bin/app");
        s->setIsSelectedProgramBypass("plain", "plain-target");
        // Written raw, the slashes make nested groups: C:, then Old, with the key legacy.exe. The
        // list must put the path together again. No setter runs, so changed counts only the three
        // calls above.
        writeRaw("AppsBypassVpn/C:/Old/legacy.exe", "legacy-target");
        QCOMPARE(changed.count(), 3);

        const QMap<QString, QString> expected{{win, "C:\\Program Files\\Browser\\browser.exe"},
                                              {posixPath, "/usr/bin/app"},
                                              {"plain", "plain-target"},
                                              {"C:/Old/legacy.exe", "legacy-target"}};
        QCOMPARE(s->bypassList(), expected);
        QCOMPARE(s->getIsSelectedProgramBypass(win), QStringLiteral("C:\\Program Files\\Browser\\browser.exe"));
        QCOMPARE(s->getIsSelectedProgramBypass("C:/Old/legacy.exe"), QStringLiteral("legacy-target"));
        QCOMPARE(s->getIsSelectedProgramBypass("C:\\other.exe"), QString());

        // Removal must work for both forms of entry. Two more signals take the count from 3 to 5,
        // and the on switch is not touched by removing programs.
        s->removeProgramBypass(win);
        s->removeProgramBypass("C:/Old/legacy.exe");
        QCOMPARE(s->bypassList().keys(), QStringList({posixPath, "plain"}));
        QCOMPARE(s->bypassEnabled(), true);
        QCOMPARE(changed.count(), 5);
    }

    void applyDefaultsResetsOnlyItsKeys()
    {
        // The setup moves the values away from their defaults, so each later check shows either a
        // reset or a value left alone.
        s->setTypeConnection(0);
        s->setBypassEnabled(true);
        s->setIsSelectedProgramBypass("/bin/app", "/bin/app");
        s->setConnectToLastUsedServer(true);
        s->setConnectToStartServer(true);
        s->setMinimizeAfterConnection(true);
        AppSettings::writeSetting("FavouriteServers", "12", true);
        AppSettings::writeSetting("OptimalServers", "3", 1);
        s->setProxyEnableAuth(true);
        s->setProxyAuthLogin("login");
        s->setProxyAuthPwd("pw");
        s->setProxyHost("127.0.0.1");
        s->setProxyPort(8080);
        s->setProxyIsValid(true);
        s->setEnableProxy(true);
        s->setEnableProxyOVPN(true);
        s->setProxyType(Zentrava::SOCKS5);
        s->setBlockIPv6(true);
        s->setStartServerByName("x");
        s->setStartServerCode("DE");
        s->setStartServerID(3);
        s->setEncodingType(2);
        s->setDNS("8.8.8.8");
        s->setChameleon(false);
        s->setKillSwitch(AppSettings::KSDuringAppLaunch);
        s->setShowOptimalServer(true);
        s->setLastUsedServerCode("FR");
        s->setLastUsedServerId(8);
        s->setCode("MYCODE");
        s->setPptpPwd("pp");
        s->setFirewall("fw");

        // Created after the setup, so the counts hold only what the reset emits.
        QSignalSpy ks(s, &AppSettings::killSwitchChanged);
        QSignalSpy opt(s, &AppSettings::showOptimalServerChanged);
        QSignalSpy bypass(s, &AppSettings::bypassEnabledChanged);
        QSignalSpy applied(s, &AppSettings::defaultSettingsApplied);
        s->applyDefaultSettings();
        QCOMPARE(ks.count(), 1);
        QCOMPARE(opt.count(), 1);
        QCOMPARE(bypass.count(), 1);
        QCOMPARE(applied.count(), 1);

        QCOMPARE(s->getTypeCon(), 2);
        QCOMPARE(s->bypassEnabled(), false);
        QCOMPARE(s->getConnectToLastUsedServer(), false);
        QCOMPARE(s->getConnectToStartServer(), false);
        QCOMPARE(s->getMinimizeAfterConnection(), false);
        QVERIFY(!AppSettings::containsSetting("FavouriteServers", "12"));
        QCOMPARE(s->getProxyEnableAuth(), false);
        QCOMPARE(s->getProxyAuthLogin(), QString());
        QCOMPARE(s->getProxyAuthPwd(), QString());
        // The password entry is overwritten, not removed. Empty text becomes one full padding
        // block, 16 * (0 / 16 + 1) = 16 bytes, and decrypts to empty again.
        QCOMPARE(AppSettings::readSetting<QByteArray>("Proxy", "Pwd", {}).size(), 16); // encrypted empty text
        QCOMPARE(s->getProxyHost(), QString());
        QCOMPARE(s->getProxyPort(), ushort(0));
        QCOMPARE(s->getProxyIsValid(), false);
        QCOMPARE(s->getBlockIPv6(), false);
        QCOMPARE(s->startServerByName(), QString());
        QCOMPARE(s->getStartServerCode(), QString());
        QCOMPARE(s->startServerID(), -1);
        QCOMPARE(s->getEncodingType(), 0);
        QCOMPARE(s->getDNS(), QStringLiteral("1.1.1.1"));
        QCOMPARE(s->getChameleon(), true);
        QCOMPARE(s->killSwitch(), AppSettings::KSNever);
        QCOMPARE(s->getShowOptimalServer(), false);
        // Kept.
        QCOMPARE(s->getEnableProxy(), true);
        QCOMPARE(s->getEnableProxyOVPN(), true);
        QCOMPARE(s->getProxyType(), Zentrava::SOCKS5);
        // The last used server is kept, while the chosen start server was reset above.
        QCOMPARE(s->getLastUsedServerCode(), QStringLiteral("FR"));
        QCOMPARE(s->getLastUsedServerId(), 8);
        QCOMPARE(s->getCode(), QStringLiteral("MYCODE"));
        QCOMPARE(s->pptpPwd(), QStringLiteral("pp"));
        QCOMPARE(s->getSetFirewall(), QStringLiteral("fw"));
        // The reset turns off the bypass switch, but the chosen programs stay listed.
        QCOMPARE(s->bypassList().value("/bin/app"), QStringLiteral("/bin/app"));
        QVERIFY(AppSettings::containsSetting("OptimalServers", "3"));

        // A second reset with everything at its default signals nothing but the end.
        s->applyDefaultSettings();
        // The spies still hold the first reset's counts: the changes stay at 1, and only applied
        // goes from 1 to 2.
        QCOMPARE(ks.count(), 1);
        QCOMPARE(opt.count(), 1);
        QCOMPARE(bypass.count(), 1);
        QCOMPARE(applied.count(), 2);
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Set application to default settings"));
        QVERIFY(LogsWriter::instance()->savedLogs().contains("Changing encoding type: 0"));
    }

    void languagesAndPaths()
    {
        QCOMPARE(backendLanguage("ru"), QStringLiteral("ru"));
        QCOMPARE(backendLanguage("en"), QStringLiteral("en"));
        // An unsupported language such as de falls back to en, as does an empty one.
        QCOMPARE(backendLanguage("de"), QStringLiteral("en"));
        QCOMPARE(backendLanguage(QString()), QStringLiteral("en"));
        // uiLanguage follows the default locale, which belongs to the whole process; it is set to
        // C below so that Russian does not leak into later tests.
        QLocale::setDefault(QLocale("ru_RU"));
        QCOMPARE(uiLanguage(), QStringLiteral("ru"));
        QLocale::setDefault(QLocale::c());
        // Fills the two global paths from the application's directory, so it has to run before
        // they are read.
        initOpenVpnPaths();
        QCOMPARE(openvpnExePath, QCoreApplication::applicationDirPath() + "/ovpn/x86/openvpn.exe");
        QCOMPARE(openvpnLogPath, QCoreApplication::applicationDirPath() + "/openvpn.log");
    }

    // Last: without a key no secret is written, neither in the clear nor under a zero key.
    void noKeyRefusesSecretWrites()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unable to derive the key"));
        // An empty id given explicitly yields no key; the call without an argument uses the
        // machine's own id.
        QVERIFY(!SettingsCipher::initCrypto(QByteArray()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not storing the secret setting \"Code\""));
        s->setCode("NO-KEY-CODE");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not storing the secret setting \"pptpPwd\""));
        // A refused write must not announce a new password.
        QSignalSpy pwd(s, &AppSettings::pptpPwdChanged);
        s->setPptpPwd("NO-KEY-PWD");
        QCOMPARE(pwd.count(), 0);
        QVERIFY(!fileText().contains("NO-KEY"));
        // Checked besides the text above, since an encrypted entry or a missing file would pass
        // that one.
        QVERIFY(!AppSettings::containsSetting({}, "Code"));
        QVERIFY(SettingsCipher::initCrypto());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_core_settings.moc"

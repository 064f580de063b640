#include "core/appsettings.h"

#include "buildconfig.h"
#include "core/error.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"
#include "core/systemsetup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QSettings>
#include <QUrl>

#include <optional>

QString openvpnExePath;
QString openvpnLogPath;

namespace {

// These names are the stored format: renaming one makes values saved under the old name read as
// absent. The enable flag shares its group with the program entries, so bypassList() has to skip
// it.
const QString kBypassGroup = QStringLiteral("AppsBypassVpn");
const QString kBypassEnabled = QStringLiteral("enableBypassVpn");
const QString kAutostart = QStringLiteral("AutostartParams");
const QString kProxy = QStringLiteral("Proxy");
const QString kService = QStringLiteral("Service");

// QSettings takes "/" as its group separator, so "Proxy" and "Port" give "Proxy/Port". An empty
// key leaves "group/", whose trailing slash QSettings drops, so that the path then names the group
// itself.
QString settingPath(const QString& group, const QString& key)
{
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

// An absent key comes back as an invalid QVariant. The typed readers depend on that to tell "not
// set", which takes the default, from "set but unreadable", which does not.
QVariant readValue(const QString& group, const QString& key)
{
    QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
    return settings.value(settingPath(group, key));
}

// Program paths hold "/" or "\", which the settings file reads as group separators:
// such keys are stored percent-encoded.
QString bypassKey(const QString& programName)
{
    // The second argument lists characters that stay readable; both slashes and "%" are not among
    // them. C:\App\a.exe becomes C:%5CApp%5Ca.exe, a single flat key. Adding a slash to the list
    // would split the key into groups again.
    return QString::fromLatin1(QUrl::toPercentEncoding(programName, " :()[]{}+,;=!$&'@#"));
}

QString programFromBypassKey(const QString& key)
{
    // Keys written before the encoding arrive as nested groups joined with "/" and stand as they are.
    if (key.contains(QLatin1Char('/')))
        return key;
    // Exact inverse of bypassKey(). The test above can tell the two forms apart because an encoded
    // key holds "%2F" where the path had "/".
    return QUrl::fromPercentEncoding(key.toUtf8());
}

// A value read back from INI text arrives as a string, while one set earlier in this process may
// still be a Bool, so both forms are accepted. Text counts as true only for "true" or "1" after
// trimming and lowering: " TRUE " is true, "yes" is false.
bool parseBool(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

} // namespace

// The header only declares the template, so callers link only for the types specialised here, and
// each specialisation must stand before its first use in this file. With currentConType=abc the
// result is 0, although getTypeCon() passes 2 as the default; the 2 applies only when the key is
// absent.
template<>
int AppSettings::readSetting<int>(const QString& group, const QString& key, const int& defaultValue)
{
    const QVariant v = readValue(group, key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int result = v.toInt(&ok);
    return ok ? result : 0;
}

template<>
unsigned int AppSettings::readSetting<unsigned int>(const QString& group, const QString& key,
                                                    const unsigned int& defaultValue)
{
    const QVariant v = readValue(group, key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const unsigned int result = v.toUInt(&ok);
    return ok ? result : 0u;
}

// The default covers only an absent key. Text that parseBool() does not know gives false even when
// the default is true, as with Chameleon=maybe.
template<>
bool AppSettings::readSetting<bool>(const QString& group, const QString& key, const bool& defaultValue)
{
    const QVariant v = readValue(group, key);
    return v.isValid() ? parseBool(v) : defaultValue;
}

template<>
QString AppSettings::readSetting<QString>(const QString& group, const QString& key, const QString& defaultValue)
{
    const QVariant v = readValue(group, key);
    if (!v.isValid())
        return defaultValue;
    // A list (a value with commas) is not a text.
    return v.canConvert<QString>() ? v.toString() : QString();
}

template<>
QByteArray AppSettings::readSetting<QByteArray>(const QString& group, const QString& key,
                                                const QByteArray& defaultValue)
{
    const QVariant v = readValue(group, key);
    if (!v.isValid())
        return defaultValue;
    return v.canConvert<QByteArray>() ? v.toByteArray() : QByteArray();
}

// The local QSettings object writes its pending change to the file when it is destroyed at the end
// of the call. The variant's type matters: a QByteArray is saved in a marked form and comes back
// as a QByteArray, which readSecret() relies on.
void AppSettings::writeSetting(const QString& group, const QString& key, const QVariant& value)
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    settings.setValue(settingPath(group, key), value);
}

void AppSettings::removeSetting(const QString& group, const QString& key)
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    // QSettings removes the children of a path along with it, so an empty key drops the whole
    // group. applyDefaultSettings() uses this for "FavouriteServers".
    settings.remove(settingPath(group, key));
}

bool AppSettings::containsSetting(const QString& group, const QString& key)
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    return settings.contains(settingPath(group, key));
}

QHash<QString, bool> AppSettings::readChildFlags(const QString& group, const QString& key)
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    settings.beginGroup(group);
    QHash<QString, bool> flags;
    const QStringList children = settings.childGroups();
    // Only direct sub-groups are visited. One without the key is left out of the result rather
    // than entered as false: with a/on=true and b/x=1, asking for "on" gives just a -> true, so
    // the caller can tell "missing" from "off".
    for (const QString& child : children) {
        const QVariant v = settings.value(settingPath(child, key));
        if (v.isValid())
            flags.insert(child, parseBool(v));
    }
    return flags;
}

QString AppSettings::readSecret(const QString& group, const QString& key, const QString& defaultValue)
{
    const QVariant v = readValue(group, key);
    if (!v.isValid())
        return defaultValue;
    // The stored type is the only mark of encryption: writeSecret() stores a QByteArray, so
    // anything else is returned undeciphered.
    if (v.type() != QVariant::ByteArray)
        return v.toString(); // plain text from an earlier version
    return QString::fromUtf8(SettingsCipher::decrypt(v.toByteArray()));
}

// Both refusals return before anything is written, so a secret stored earlier stays as it was. The
// warnings name the setting but leave its value out.
bool AppSettings::writeSecret(const QString& group, const QString& key, const QString& value)
{
    if (!SettingsCipher::hasKey()) {
        qWarning() << "Not storing the secret setting" << settingPath(group, key) << "- no cipher key";
        return false;
    }
    const QByteArray cipher = SettingsCipher::encrypt(value.toUtf8());
    if (cipher.isEmpty()) {
        qWarning() << "Not storing the secret setting" << settingPath(group, key) << "- encryption failed";
        return false;
    }
    // The cipher must be passed on as a QByteArray; turned into a string, it would be taken for
    // plain text by readSecret().
    writeSetting(group, key, cipher);
    return true;
}

AppSettings* AppSettings::instance()
{
    // Built on the first call, with initialisation that C++ makes thread-safe. That first call
    // also starts the autostart query in the constructor.
    static AppSettings settings;
    return &settings;
}

AppSettings::AppSettings()
{
    qRegisterMetaType<AppSettings::KillSwitch>("AppSettings::KillSwitch");
    qRegisterMetaType<Zentrava::ProxyType>("ProxyType");
    // A command must not outlive the application object that its process object needs.
    qAddPostRoutine([] { instance()->waitForAutostart(); });
}

// Covers an operation started after the post routine has run, or an exit in which no application
// object was destroyed.
AppSettings::~AppSettings() { waitForAutostart(); }

void AppSettings::setSystemSetup(SystemSetup* setup)
{
    // Set once per run by the application object; building another one asks nothing again.
    if (m_systemSetup.exchange(setup) != setup && setup)
        startAutostartOperation(&SystemSetup::queryAutostart);
}

SystemSetup* AppSettings::systemSetup(const char* slot) const
{
    SystemSetup* setup = m_systemSetup;
    if (!setup)
        qWarning() << slot << "before the system set-up is known; nothing done";
    return setup;
}

void AppSettings::startAutostartOperation(bool (SystemSetup::*operation)())
{
    SystemSetup* setup = m_systemSetup;
    const std::shared_future<bool> previous = m_autostartFuture;
    m_autostartFuture = std::async(std::launch::async, [previous, setup, operation] {
                            if (previous.valid())
                                previous.wait();
                            return (setup->*operation)();
                        }).share();
}

// Waits without taking the result, so a value or exception stays available for autostart().
void AppSettings::waitForAutostart()
{
    if (m_autostartFuture.valid())
        m_autostartFuture.wait();
}

bool AppSettings::autostart()
{
    qDebug() << "autostart get";
    // No pending operation means the result was already collected; the last known value is
    // returned without asking the Task Scheduler again.
    if (!m_autostartFuture.valid())
        return m_autostartValue;
    // Blocks until the latest operation ends, then get() returns its result or rethrows its
    // exception in this thread. Every failure becomes false, because an exception must not leave a
    // slot that Qt or QML has called.
    try {
        m_autostartValue = m_autostartFuture.get();
    } catch (const Error& e) {
        qWarning() << "The autostart task operation failed:" << e;
        m_autostartValue = false;
    } catch (const std::exception& e) {
        qWarning() << "The autostart task operation failed:" << e.what();
        m_autostartValue = false;
    } catch (...) {
        qWarning() << "The autostart task operation failed";
        m_autostartValue = false;
    }
    // Dropping the future marks the result as taken. Later calls return m_autostartValue, and the
    // next operation has no predecessor to wait for.
    m_autostartFuture = {};
    return m_autostartValue;
}

void AppSettings::setServiceToAutostart(const char* service)
{
    if (SystemSetup* setup = systemSetup("setServiceToAutostart"))
        setup->setServiceToAutostart(QLatin1String(service));
}

void AppSettings::setRasManParameter(const char* name, int value)
{
    if (SystemSetup* setup = systemSetup("setRasManParameter"))
        setup->setRasManParameter(QLatin1String(name), value);
}

// Each argument is the service's key name in the registry, not its display name. Registry key
// names ignore case, so the mixed spellings below still match.
void AppSettings::fromQMLSetDSN_ServiceToAutostart() { setServiceToAutostart("Dnscache"); }
void AppSettings::fromQMLSetDhcp_ServiceToAutostart() { setServiceToAutostart("Dhcp"); }
void AppSettings::fromQMLSetIKEEXT_ServiceToAutostart() { setServiceToAutostart("IKEEXT"); }
void AppSettings::fromQMLSetIphlpsvc_ServiceToAutostart() { setServiceToAutostart("iphlpsvc"); }
void AppSettings::fromQMLSetLmhosts_ServiceToAutostart() { setServiceToAutostart("lmhosts"); }
void AppSettings::fromQMLSetEaphost_ServiceToAutostart() { setServiceToAutostart("eaphost"); }
void AppSettings::fromQMLSetNetTcpPortSharing_ServiceToAutostart() { setServiceToAutostart("netTcpPortSharing"); }
void AppSettings::fromQMLSetTapiSrv_ServiceToAutostart() { setServiceToAutostart("TapiSrv"); }
void AppSettings::fromQMLSetRasMan_ServiceToAutostart() { setServiceToAutostart("RasMan"); }
void AppSettings::fromQMLSetMpsSvc_ServiceToAutostart() { setServiceToAutostart("MpsSvc"); }
// These three hand the caller's number on as a DWORD, without narrowing it to 0 or 1.
void AppSettings::setPPTPWeakCryptoReg(int value) { setRasManParameter("AllowPPTPWeakCrypto", value); }
void AppSettings::setL2TPWeakCryptoReg(int currAction) { setRasManParameter("AllowL2TPWeakCrypto", currAction); }
void AppSettings::setProhibitIpSecReg(int value) { setRasManParameter("ProhibitIpSec", value); }

void AppSettings::setAutostart(bool autostart)
{
    qDebug() << "Checked value: " << autostart;
    if (systemSetup("setAutostart"))
        startAutostartOperation(autostart ? &SystemSetup::createAutostart : &SystemSetup::removeAutostart);
}

// The fallback 2 is repeated in applyDefaultSettings(), as are those of EncodingType, DNS,
// Chameleon, blockIPv6 and KillSwitch. Change both places together, or a fresh file and a reset
// one will behave differently.
int AppSettings::getTypeCon() const { return readSetting<int>({}, QStringLiteral("currentConType"), 2); }
void AppSettings::setTypeConnection(int currCon) { writeSetting({}, QStringLiteral("currentConType"), currCon); }

int AppSettings::getEncodingType() const { return readSetting<int>({}, QStringLiteral("EncodingType"), 0); }

void AppSettings::setEncodingType(int encodingTypeReg)
{
    LogsWriter::writeLog(QStringLiteral("Changing encoding type: %1").arg(encodingTypeReg));
    writeSetting({}, QStringLiteral("EncodingType"), encodingTypeReg);
    qDebug() << "CPP logs to QML Encoding type changed";
}

QString AppSettings::getDNS() const { return readSetting<QString>({}, QStringLiteral("DNS"), QStringLiteral("1.1.1.1")); }
void AppSettings::setDNS(const QString& data) { writeSetting({}, QStringLiteral("DNS"), data); }
bool AppSettings::getChameleon() const { return readSetting<bool>({}, QStringLiteral("Chameleon"), true); }
void AppSettings::setChameleon(bool enabled) { writeSetting({}, QStringLiteral("Chameleon"), enabled); }
bool AppSettings::getBlockIPv6() const { return readSetting<bool>({}, QStringLiteral("blockIPv6"), false); }
void AppSettings::setBlockIPv6(bool enabled) { writeSetting({}, QStringLiteral("blockIPv6"), enabled); }

namespace {

// The stored kill-switch mode (the default when the file holds none); empty for a value outside the
// enumeration.
std::optional<AppSettings::KillSwitch> storedKillSwitch(QVariant* raw)
{
    *raw = readValue({}, QStringLiteral("KillSwitch"));
    if (!raw->isValid())
        return AppSettings::KSNever;
    bool ok = false;
    const int value = raw->toInt(&ok);
    if (!ok || value < AppSettings::KSWithConnectedVPN || value > AppSettings::KSNever)
        return std::nullopt;
    return static_cast<AppSettings::KillSwitch>(value);
}

} // namespace

AppSettings::KillSwitch AppSettings::killSwitch() const
{
    QVariant raw;
    if (const std::optional<KillSwitch> mode = storedKillSwitch(&raw))
        return *mode;
    // A damaged or hand-edited value means the default, said once per value rather than on every read.
    static QString warned;
    const QString text = raw.toString();
    if (text != warned) {
        warned = text;
        qWarning() << "Invalid KillSwitch setting" << text << "- using" << KSNever;
    }
    return KSNever;
}

void AppSettings::setKillSwitch(KillSwitch mode)
{
    QVariant raw;
    const std::optional<KillSwitch> stored = storedKillSwitch(&raw);
    if (stored == mode)
        return;
    writeSetting({}, QStringLiteral("KillSwitch"), static_cast<int>(mode));
    // An invalid value read as the default, so storing the default changes no mode.
    if (stored || mode != KSNever)
        emit instance()->killSwitchChanged();
}

bool AppSettings::getShowOptimalServer() const
{
    return readSetting<bool>({}, QStringLiteral("ShowOptimalServer"), false);
}

void AppSettings::setShowOptimalServer(bool checked)
{
    // The comparison uses the effective value, not the key's presence: setting false on a fresh
    // file writes nothing, because the absent key already reads as false.
    if (getShowOptimalServer() == checked)
        return;
    writeSetting({}, QStringLiteral("ShowOptimalServer"), checked);
    emit showOptimalServerChanged();
}

QString AppSettings::getCode() const { return readSecret({}, QStringLiteral("Code")); }
// The result of writeSecret() is not passed on here; after a refused write the old value still
// reads back, and only the log tells.
void AppSettings::setCode(const QString& code) { writeSecret({}, QStringLiteral("Code"), code); }
QString AppSettings::getSetFirewall() const { return readSecret({}, QStringLiteral("SetFirewall")); }
void AppSettings::setFirewall(const QString& data) { writeSecret({}, QStringLiteral("SetFirewall"), data); }
QString AppSettings::pptpPwd() const { return readSecret({}, QStringLiteral("pptpPwd")); }

void AppSettings::setPptpPwd(const QString& pwd)
{
    if (pptpPwd() == pwd)
        return;
    // The signal depends on the write: after a refusal the property still has its old value, so
    // there is no change to announce.
    if (writeSecret({}, QStringLiteral("pptpPwd"), pwd))
        emit pptpPwdChanged();
}

bool AppSettings::getTestPortEnabled() const { return readSetting<bool>({}, QStringLiteral("TestPortEnabled"), false); }

bool AppSettings::getConnectToLastUsedServer() const
{
    return readSetting<bool>(kAutostart, QStringLiteral("ConnectToLastUsedServer"), false);
}
void AppSettings::setConnectToLastUsedServer(bool enable)
{
    writeSetting(kAutostart, QStringLiteral("ConnectToLastUsedServer"), enable);
}
bool AppSettings::getConnectToStartServer() const
{
    return readSetting<bool>(kAutostart, QStringLiteral("ConnectToStartServer"), false);
}
void AppSettings::setConnectToStartServer(bool checked)
{
    writeSetting(kAutostart, QStringLiteral("ConnectToStartServer"), checked);
}
bool AppSettings::getMinimizeAfterConnection() const
{
    return readSetting<bool>(kAutostart, QStringLiteral("MinimizeAfterConnection"), false);
}
void AppSettings::setMinimizeAfterConnection(bool enable)
{
    writeSetting(kAutostart, QStringLiteral("MinimizeAfterConnection"), enable);
}
QString AppSettings::getLastUsedServerCode() const
{
    return readSetting<QString>(kAutostart, QStringLiteral("LastUsedServerCode"), {});
}
void AppSettings::setLastUsedServerCode(const QString& code)
{
    writeSetting(kAutostart, QStringLiteral("LastUsedServerCode"), code);
}
// -1 stands for "no server stored", since an absent key must differ from an id of 0.
// startServerID() follows the same rule, and the reset writes -1 to it.
int AppSettings::getLastUsedServerId() const { return readSetting<int>(kAutostart, QStringLiteral("LastUsedServerId"), -1); }
void AppSettings::setLastUsedServerId(int code) { writeSetting(kAutostart, QStringLiteral("LastUsedServerId"), code); }
QString AppSettings::startServerByName() const { return readSetting<QString>(kAutostart, QStringLiteral("StartServer"), {}); }
void AppSettings::setStartServerByName(const QString& serverData)
{
    writeSetting(kAutostart, QStringLiteral("StartServer"), serverData);
}
QString AppSettings::getStartServerCode() const
{
    return readSetting<QString>(kAutostart, QStringLiteral("StartServerCode"), {});
}
void AppSettings::setStartServerCode(const QString& code) { writeSetting(kAutostart, QStringLiteral("StartServerCode"), code); }
int AppSettings::startServerID() const { return readSetting<int>(kAutostart, QStringLiteral("StartServerID"), -1); }
void AppSettings::setStartServerID(int id) { writeSetting(kAutostart, QStringLiteral("StartServerID"), id); }

bool AppSettings::getEnableProxy() const { return readSetting<bool>(kProxy, QStringLiteral("EnableProxy"), false); }
void AppSettings::setEnableProxy(bool checked) { writeSetting(kProxy, QStringLiteral("EnableProxy"), checked); }
bool AppSettings::getEnableProxyOVPN() const { return readSetting<bool>(kProxy, QStringLiteral("EnableProxyOVPN"), false); }
void AppSettings::setEnableProxyOVPN(bool checked) { writeSetting(kProxy, QStringLiteral("EnableProxyOVPN"), checked); }
bool AppSettings::getProxyEnableAuth() const { return readSetting<bool>(kProxy, QStringLiteral("EnableAuth"), false); }
void AppSettings::setProxyEnableAuth(bool enabled) { writeSetting(kProxy, QStringLiteral("EnableAuth"), enabled); }
// The flag belongs to the stored type, host and port, whose setters clear it even when the value
// is unchanged. Set those first and call setProxyIsValid(true) last; the login and password
// setters leave it alone.
bool AppSettings::getProxyIsValid() const { return readSetting<bool>(kProxy, QStringLiteral("IsValid"), false); }
void AppSettings::setProxyIsValid(bool valid) { writeSetting(kProxy, QStringLiteral("IsValid"), valid); }

Zentrava::ProxyType AppSettings::getProxyType() const
{
    return static_cast<Zentrava::ProxyType>(readSetting<int>(kProxy, QStringLiteral("ProxyType"), Zentrava::HTTP));
}

void AppSettings::setProxyType(Zentrava::ProxyType type)
{
    // Cleared before the new value is stored, so a read between the two writes cannot find the new
    // type together with the old validity.
    setProxyIsValid(false);
    writeSetting(kProxy, QStringLiteral("ProxyType"), static_cast<int>(type));
}

QString AppSettings::getProxyHost() const { return readSetting<QString>(kProxy, QStringLiteral("Host"), {}); }

void AppSettings::setProxyHost(const QString& host)
{
    setProxyIsValid(false);
    writeSetting(kProxy, QStringLiteral("Host"), host);
}

ushort AppSettings::getProxyPort() const
{
    const unsigned int port = readSetting<unsigned int>(kProxy, QStringLiteral("Port"), 0u);
    // A number beyond 16 bits becomes 0 instead of wrapping: a stored 70000 would otherwise turn
    // into port 4464. Port 0 therefore also covers the absent and unreadable cases.
    return port <= 0xFFFF ? static_cast<ushort>(port) : 0;
}

void AppSettings::setProxyPort(ushort port)
{
    setProxyIsValid(false);
    writeSetting(kProxy, QStringLiteral("Port"), static_cast<int>(port));
}

QString AppSettings::getProxyAuthLogin() const { return readSetting<QString>(kProxy, QStringLiteral("Login"), {}); }
void AppSettings::setProxyAuthLogin(const QString& login) { writeSetting(kProxy, QStringLiteral("Login"), login); }
QString AppSettings::getProxyAuthPwd() const { return readSecret(kProxy, QStringLiteral("Pwd")); }
void AppSettings::setProxyAuthPwd(const QString& pwd) { writeSecret(kProxy, QStringLiteral("Pwd"), pwd); }

bool AppSettings::bypassEnabled() const { return readSetting<bool>(kBypassGroup, kBypassEnabled, false); }

void AppSettings::setBypassEnabled(bool enabled)
{
    if (bypassEnabled() == enabled)
        return;
    writeSetting(kBypassGroup, kBypassEnabled, enabled);
    emit instance()->bypassEnabledChanged();
}

QString AppSettings::getIsSelectedProgramBypass(const QString& path) const
{
    // The encoded key is tried first. An empty target looks the same as no entry, so it too leads
    // on to the old nested key when the path has a "/".
    const QString target = readSetting<QString>(kBypassGroup, bypassKey(path), {});
    if (!target.isEmpty() || !path.contains(QLatin1Char('/')))
        return target;
    return readSetting<QString>(kBypassGroup, path, {}); // written before keys were encoded
}

void AppSettings::setIsSelectedProgramBypass(const QString& programName, const QString& linkTarget)
{
    writeSetting(kBypassGroup, bypassKey(programName), linkTarget);
    // Emitted on every call, even if the same target was already stored.
    emit bypassListChanged();
}

void AppSettings::removeProgramBypass(const QString& programName)
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    settings.beginGroup(kBypassGroup);
    // Removing a key that does not exist does nothing, so neither form needs to be known to be
    // present beforehand.
    settings.remove(bypassKey(programName));
    // An entry of the old form sits at the nested key; never let that remove the whole group.
    const QString nested = QString(programName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // contains() is true for a key with a value, not for a mere group. With only C:/App/a.exe
    // stored, removing C:\App finds no value at C:/App and leaves the program below it in place.
    if (nested.contains(QLatin1Char('/')) && settings.contains(nested))
        settings.remove(nested);
    settings.endGroup();
    // The QSettings object is still alive here, but objects on the same file share their data
    // within a process, so a slot that calls bypassList() already sees the removal.
    emit bypassListChanged();
}

QMap<QString, QString> AppSettings::bypassList() const
{
    QSettings settings(defaultFileName(), QSettings::IniFormat);
    settings.beginGroup(kBypassGroup);
    QMap<QString, QString> list;
    // allKeys() descends into sub-groups and joins their names with "/", which is how old nested
    // entries show up here as whole paths.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (key == kBypassEnabled)
            continue;
        // The value is looked up by the raw key. The decoded path would be split at its slashes
        // and miss the encoded entry.
        list.insert(programFromBypassKey(key), settings.value(key).toString());
    }
    qDebug() << "Bypass list:" << list;
    return list;
}

// Gives QML the same list as a QVariantMap, which it can read as a JavaScript object keyed by
// program path.
QVariantMap AppSettings::bypassListVariant() const
{
    QVariantMap map;
    const auto list = bypassList();
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString AppSettings::serviceSecret(const QString& key, const char* fallback, const char* what, QString* errorText)
{
    // The build's value is used only when the setting is absent. A setting stored as empty text
    // hides it and leads to the warning.
    const QString value = readSecret(kService, key, QString::fromUtf8(fallback));
    if (value.isEmpty()) {
        const QString text = QStringLiteral("No %1 is configured: set \"%2/%3\" in the settings file")
                                 .arg(QLatin1String(what), kService, key);
        // noquote() keeps the quotation marks around the setting name from being escaped in the
        // log.
        qWarning().noquote() << text;
        // errorText is written only when the value is empty. On success it keeps its former
        // content, so callers should test the returned string rather than the text.
        if (errorText)
            *errorText = text;
    }
    return value;
}

QString AppSettings::backendBaseAddress() const
{
    // The build-time value serves until a setting is stored; a stored one wins even if it is
    // empty. The tunnel address, web site host and instance key work alike.
    return readSetting<QString>(kService, QStringLiteral("backendBaseAddress"), QStringLiteral(ZV_BACKEND_BASE_ADDRESS));
}
void AppSettings::setBackendBaseAddress(const QString& address)
{
    writeSetting(kService, QStringLiteral("backendBaseAddress"), address);
}
QString AppSettings::inTunnelAddress() const
{
    return readSetting<QString>(kService, QStringLiteral("inTunnelAddress"), QStringLiteral(ZV_IN_TUNNEL_ADDRESS));
}
void AppSettings::setInTunnelAddress(const QString& address)
{
    writeSetting(kService, QStringLiteral("inTunnelAddress"), address);
}
QString AppSettings::defaultWebSiteHost() const
{
    return readSetting<QString>(kService, QStringLiteral("defaultWebSiteHost"), QStringLiteral(ZV_DEFAULT_WEBSITE_HOST));
}
void AppSettings::setDefaultWebSiteHost(const QString& host)
{
    writeSetting(kService, QStringLiteral("defaultWebSiteHost"), host);
}
// Being static, it can be read without creating the singleton and so without starting the
// autostart query.
QString AppSettings::instanceKey()
{
    return readSetting<QString>(kService, QStringLiteral("instanceKey"), QStringLiteral(ZV_INSTANCE_KEY));
}
void AppSettings::setInstanceKey(const QString& key) { writeSetting(kService, QStringLiteral("instanceKey"), key); }

QString AppSettings::testCodeSigningSecret(QString* errorText) const
{
    return serviceSecret(QStringLiteral("testCodeSigningSecret"), ZV_TEST_CODE_SIGNING_SECRET, "code-signing secret",
                         errorText);
}
// False means that nothing was stored and the earlier secret, if there is one, is still in force.
// The two key setters below report the same way.
bool AppSettings::setTestCodeSigningSecret(const QString& secret)
{
    return writeSecret(kService, QStringLiteral("testCodeSigningSecret"), secret);
}
QString AppSettings::obfuscationKey(QString* errorText) const
{
    return serviceSecret(QStringLiteral("obfuscationKey"), ZV_OBFUSCATION_KEY, "OpenVPN obfuscation key", errorText);
}
bool AppSettings::setObfuscationKey(const QString& key)
{
    return writeSecret(kService, QStringLiteral("obfuscationKey"), key);
}
QString AppSettings::l2tpPresharedKey(QString* errorText) const
{
    return serviceSecret(QStringLiteral("l2tpPresharedKey"), ZV_L2TP_PRESHARED_KEY, "L2TP pre-shared key", errorText);
}
bool AppSettings::setL2tpPresharedKey(const QString& key)
{
    return writeSecret(kService, QStringLiteral("l2tpPresharedKey"), key);
}

QString AppSettings::locale() const { return QLocale().bcp47Name(); }

// Resets by way of the ordinary setters, so their change checks and signals apply. What is not
// named here keeps its value, for example the proxy type, the list of bypassed programs and the
// "Service" group.
void AppSettings::applyDefaultSettings()
{
    LogsWriter::writeLog(QStringLiteral("Set application to default settings"));
    qDebug() << "CPP Logs Set application to default settings";
    setTypeConnection(2);
    setBypassEnabled(false);
    // Only queued: the task may still exist when defaultSettingsApplied() is emitted. A later
    // autostart() call waits for the removal.
    setAutostart(false);
    setConnectToLastUsedServer(false);
    setConnectToStartServer(false);
    setMinimizeAfterConnection(false);
    removeSetting(QStringLiteral("FavouriteServers"), {});
    setProxyEnableAuth(false);
    setProxyAuthLogin({});
    setProxyAuthPwd({});
    setProxyIsValid(false);
    // Written directly because the validity flag was cleared just above, which is all that
    // setProxyHost() would add.
    writeSetting(kProxy, QStringLiteral("Host"), QString());
    setProxyPort(0);
    setBlockIPv6(false);
    setStartServerByName({});
    setStartServerCode({});
    setStartServerID(-1);
    setEncodingType(0);
    setDNS(QStringLiteral("1.1.1.1"));
    setChameleon(true);
    setKillSwitch(KSNever);
    setShowOptimalServer(false);
    // Comes last so that listeners reading the settings again find all the values above already
    // reset.
    emit defaultSettingsApplied();
}

QString uiLanguage()
{
    const QStringList languages = QLocale().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    // Cuts at the first "-": "ru-RU" gives "ru". An empty language list gives an empty string,
    // which backendLanguage() maps to "en".
    return first.section(QLatin1Char('-'), 0, 0);
}

// Expects a bare code as uiLanguage() returns it; "ru-RU" would not match and would give "en", as
// any other language does.
QString backendLanguage(const QString& language)
{
    return language == QLatin1String("ru") ? QStringLiteral("ru") : QStringLiteral("en");
}

// A fixed value, not a detection: it names the folder of the OpenVPN executable, also on 64-bit
// Windows.
QString cpuArchitecture() { return QStringLiteral("x86"); }

// Needs an existing QCoreApplication, without which the directory is empty. For a program in
// C:/App the paths become C:/App/ovpn/x86/openvpn.exe and C:/App/openvpn.log.
void initOpenVpnPaths()
{
    const QString dir = QCoreApplication::applicationDirPath();
    openvpnExePath = QStringLiteral("%1/ovpn/%2/openvpn.exe").arg(dir, cpuArchitecture());
    openvpnLogPath = QStringLiteral("%1/openvpn.log").arg(dir);
}

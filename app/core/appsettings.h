#pragma once
#include <QHash>
#include "core/zentrava.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <future>

// Paths of the OpenVPN executable and its log, set once by initOpenVpnPaths() from main.
extern QString openvpnExePath;
extern QString openvpnLogPath;

// The user's settings: one INI file "Zentrava" in the working directory, opened anew for every
// access so that a value written by any component or QML settings object is seen by the next read.
class SystemSetup;

class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KillSwitch killSwitch READ killSwitch WRITE setKillSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(bool showOptimalServer READ getShowOptimalServer WRITE setShowOptimalServer NOTIFY
                   showOptimalServerChanged)
    Q_PROPERTY(QString pptpPwd READ pptpPwd WRITE setPptpPwd NOTIFY pptpPwdChanged)
    Q_PROPERTY(bool bypassEnabled READ bypassEnabled WRITE setBypassEnabled NOTIFY bypassEnabledChanged)
    Q_PROPERTY(QVariantMap bypassList READ bypassListVariant NOTIFY bypassListChanged)
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QString defaultFileName READ defaultFileName CONSTANT)
public:
    enum KillSwitch { KSWithConnectedVPN = 0, KSDuringAppLaunch = 1, KSNever = 2 };
    Q_ENUM(KillSwitch)

    static AppSettings* instance();
    ~AppSettings() override;

    static QString defaultFileName() { return QStringLiteral("Zentrava"); }

    // Typed access to group + "/" + key (empty group: a top-level key). An absent key gives the
    // default; a value that cannot be converted to T gives T's zero value.
    template<typename T>
    static T readSetting(const QString& group, const QString& key, const T& defaultValue);
    static void writeSetting(const QString& group, const QString& key, const QVariant& value);
    static void removeSetting(const QString& group, const QString& key);
    static bool containsSetting(const QString& group, const QString& key);
    // The boolean key of every sub-group of group, read in one pass: sub-group name -> value.
    static QHash<QString, bool> readChildFlags(const QString& group, const QString& key);

    // Secrets are stored as the cipher's bytes. A plain text left by an earlier version reads as it
    // stands; an absent value gives the default. The write is refused (false, warning) while the
    // cipher has no key, so nothing is stored in the clear or under a zero key.
    static QString readSecret(const QString& group, const QString& key, const QString& defaultValue = {});
    static bool writeSecret(const QString& group, const QString& key, const QString& value);

    // Top-level keys.
    Q_INVOKABLE int getTypeCon() const;
    Q_INVOKABLE void setTypeConnection(int currCon);
    Q_INVOKABLE int getEncodingType() const;
    Q_INVOKABLE void setEncodingType(int encodingTypeReg);
    Q_INVOKABLE QString getDNS() const;
    Q_INVOKABLE void setDNS(const QString& data);
    Q_INVOKABLE bool getChameleon() const;
    Q_INVOKABLE void setChameleon(bool enabled);
    Q_INVOKABLE bool getBlockIPv6() const;
    Q_INVOKABLE void setBlockIPv6(bool enabled);
    KillSwitch killSwitch() const;
    void setKillSwitch(KillSwitch mode);
    Q_INVOKABLE bool getShowOptimalServer() const;
    Q_INVOKABLE void setShowOptimalServer(bool checked);
    Q_INVOKABLE QString getCode() const;
    Q_INVOKABLE void setCode(const QString& code);
    Q_INVOKABLE QString getSetFirewall() const;
    Q_INVOKABLE void setFirewall(const QString& data);
    QString pptpPwd() const;
    void setPptpPwd(const QString& pwd);
    Q_INVOKABLE bool getTestPortEnabled() const;

    // "AutostartParams".
    Q_INVOKABLE bool getConnectToLastUsedServer() const;
    Q_INVOKABLE void setConnectToLastUsedServer(bool enable);
    Q_INVOKABLE bool getConnectToStartServer() const;
    Q_INVOKABLE void setConnectToStartServer(bool checked);
    Q_INVOKABLE bool getMinimizeAfterConnection() const;
    Q_INVOKABLE void setMinimizeAfterConnection(bool enable);
    Q_INVOKABLE QString getLastUsedServerCode() const;
    Q_INVOKABLE void setLastUsedServerCode(const QString& code);
    Q_INVOKABLE int getLastUsedServerId() const;
    Q_INVOKABLE void setLastUsedServerId(int code);
    Q_INVOKABLE QString startServerByName() const;
    Q_INVOKABLE void setStartServerByName(const QString& serverData);
    Q_INVOKABLE QString getStartServerCode() const;
    Q_INVOKABLE void setStartServerCode(const QString& code);
    Q_INVOKABLE int startServerID() const;
    Q_INVOKABLE void setStartServerID(int id);

    // "Proxy".
    Q_INVOKABLE bool getEnableProxy() const;
    Q_INVOKABLE void setEnableProxy(bool checked);
    Q_INVOKABLE bool getEnableProxyOVPN() const;
    Q_INVOKABLE void setEnableProxyOVPN(bool checked);
    Q_INVOKABLE bool getProxyEnableAuth() const;
    Q_INVOKABLE void setProxyEnableAuth(bool enabled);
    Q_INVOKABLE bool getProxyIsValid() const;
    Q_INVOKABLE void setProxyIsValid(bool valid);
    Q_INVOKABLE Zentrava::ProxyType getProxyType() const;
    Q_INVOKABLE void setProxyType(Zentrava::ProxyType type);
    Q_INVOKABLE QString getProxyHost() const;
    Q_INVOKABLE void setProxyHost(const QString& host);
    Q_INVOKABLE ushort getProxyPort() const;
    Q_INVOKABLE void setProxyPort(ushort port);
    Q_INVOKABLE QString getProxyAuthLogin() const;
    Q_INVOKABLE void setProxyAuthLogin(const QString& login);
    Q_INVOKABLE QString getProxyAuthPwd() const;
    Q_INVOKABLE void setProxyAuthPwd(const QString& pwd);

    // "AppsBypassVpn": program path -> link target.
    bool bypassEnabled() const;
    void setBypassEnabled(bool enabled);
    Q_INVOKABLE QString getIsSelectedProgramBypass(const QString& path) const;
    Q_INVOKABLE void setIsSelectedProgramBypass(const QString& programName, const QString& linkTarget);
    Q_INVOKABLE void removeProgramBypass(const QString& programName);
    QMap<QString, QString> bypassList() const;

    // "Service": deployment values. The secret ones are empty until configured; the getter then
    // warns and, when asked, says which setting is missing.
    QString backendBaseAddress() const;
    void setBackendBaseAddress(const QString& address);
    QString inTunnelAddress() const;
    void setInTunnelAddress(const QString& address);
    QString defaultWebSiteHost() const;
    void setDefaultWebSiteHost(const QString& host);
    static QString instanceKey();
    void setInstanceKey(const QString& key);
    QString testCodeSigningSecret(QString* errorText = nullptr) const;
    bool setTestCodeSigningSecret(const QString& secret);
    QString obfuscationKey(QString* errorText = nullptr) const;
    bool setObfuscationKey(const QString& key);
    QString l2tpPresharedKey(QString* errorText = nullptr) const;
    bool setL2tpPresharedKey(const QString& key);

    QString locale() const;

    // The autostart task and the prerequisite values go through it; setting it starts the first query of the
    // task. It must outlive the settings' pool threads (a process-lifetime object).
    void setSystemSetup(SystemSetup* setup);

public slots:
    void applyDefaultSettings();
    // The autostart task of the Task Scheduler. The commands run one after another on pool threads, in
    // the order they were asked for; autostart() waits for the latest one and reports whether the task
    // is, or should now be, present.
    bool autostart();
    void setAutostart(bool autostart);

    // Prerequisites of the VPN protocols before Windows 8: the services they need start automatically,
    // IPsec is allowed and weak encryption is refused. Each writes one registry value.
    void fromQMLSetDSN_ServiceToAutostart();
    void fromQMLSetDhcp_ServiceToAutostart();
    void fromQMLSetIKEEXT_ServiceToAutostart();
    void fromQMLSetIphlpsvc_ServiceToAutostart();
    void fromQMLSetLmhosts_ServiceToAutostart();
    void fromQMLSetEaphost_ServiceToAutostart();
    void fromQMLSetNetTcpPortSharing_ServiceToAutostart();
    void fromQMLSetTapiSrv_ServiceToAutostart();
    void fromQMLSetRasMan_ServiceToAutostart();
    void fromQMLSetMpsSvc_ServiceToAutostart();
    void setPPTPWeakCryptoReg(int value);
    void setL2TPWeakCryptoReg(int currAction);
    void setProhibitIpSecReg(int value);

signals:
    void killSwitchChanged();
    void showOptimalServerChanged();
    void pptpPwdChanged();
    void bypassEnabledChanged();
    void bypassListChanged();
    void defaultSettingsApplied();
    void localeChanged();

private:
    AppSettings();
    QVariantMap bypassListVariant() const;
    static QString serviceSecret(const QString& key, const char* fallback, const char* what, QString* errorText);
    void startAutostartOperation(bool (SystemSetup::*operation)());
    void waitForAutostart();
    // Null, with a warning naming the slot, until the application has set the system set-up.
    SystemSetup* systemSetup(const char* slot) const;

    void setServiceToAutostart(const char* service);
    void setRasManParameter(const char* name, int value);

    std::atomic<SystemSetup*> m_systemSetup{nullptr};

    // The latest autostart operation until its result is taken; it first waits for the one before it.
    std::shared_future<bool> m_autostartFuture;
    bool m_autostartValue = false;
};

// First user-interface language of the default locale, without its region ("ru", "en").
QString uiLanguage();
// The backend knows Russian and English.
QString backendLanguage(const QString& language);
QString cpuArchitecture();
void initOpenVpnPaths();

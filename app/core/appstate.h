#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// Run-time state other subsystems share through the application object. The settings file holds it,
// so it survives a restart; the one exception is vpnEnabled, kept in memory for the run (false at start).
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString originalGatewayIp READ originalGatewayIp WRITE setOriginalGatewayIp NOTIFY originalGatewayIpChanged)
    Q_PROPERTY(QString originalInterface READ originalInterface WRITE setOriginalInterface NOTIFY originalInterfaceChanged)
    Q_PROPERTY(quint32 originalInterfaceNetPrefix READ originalInterfaceNetPrefix WRITE setOriginalInterfaceNetPrefix
                   NOTIFY originalInterfaceNetPrefixChanged)
    Q_PROPERTY(quint32 originalMtu READ originalMtu WRITE setOriginalMtu NOTIFY originalMtuChanged)
    Q_PROPERTY(QString originalInterfaceIp READ originalInterfaceIp WRITE setOriginalInterfaceIp NOTIFY
                   originalInterfaceIpChanged)
    Q_PROPERTY(QString originalInterfaceIp6 READ originalInterfaceIp6 WRITE setOriginalInterfaceIp6 NOTIFY
                   originalInterfaceIp6Changed)
    Q_PROPERTY(QString originalGatewayIp6 READ originalGatewayIp6 WRITE setOriginalGatewayIp6 NOTIFY
                   originalGatewayIp6Changed)
    Q_PROPERTY(quint32 originalMtu6 READ originalMtu6 WRITE setOriginalMtu6 NOTIFY originalMtu6Changed)
    Q_PROPERTY(QString tunnelDeviceLocalAddress READ tunnelDeviceLocalAddress WRITE setTunnelDeviceLocalAddress NOTIFY
                   tunnelDeviceLocalAddressChanged)
    Q_PROPERTY(bool tapAdapterMissing READ tapAdapterMissing WRITE setTapAdapterMissing NOTIFY tapAdapterMissingChanged)
    Q_PROPERTY(QStringList splitTunnelSupportErrors READ splitTunnelSupportErrors WRITE setSplitTunnelSupportErrors
                   NOTIFY splitTunnelSupportErrorsChanged)
    Q_PROPERTY(bool vpnEnabled READ vpnEnabled WRITE setVpnEnabled NOTIFY vpnEnabledChanged)
    Q_PROPERTY(NetExtensionState netExtensionState READ netExtensionState WRITE setNetExtensionState NOTIFY
                   netExtensionStateChanged)
public:
    // The numbers themselves are written to the settings file, so renumbering would change the
    // meaning of files that already exist. NotInstalled, not Unknown, is what a missing value
    // reads as.
    enum NetExtensionState { Unknown = 0, NotInstalled = 1, Installed = 2 };
    Q_ENUM(NetExtensionState)

    explicit AppState(QObject* parent = nullptr);

    // The string getters return an empty string while nothing is stored.
    QString originalGatewayIp() const;
    void setOriginalGatewayIp(const QString& value);
    QString originalInterface() const;
    void setOriginalInterface(const QString& value);
    // Zero doubles as "nothing stored" for the numeric values, since it is the default passed to
    // the read.
    quint32 originalInterfaceNetPrefix() const;
    void setOriginalInterfaceNetPrefix(quint32 value);
    quint32 originalMtu() const;
    void setOriginalMtu(quint32 value);
    QString originalInterfaceIp() const;
    void setOriginalInterfaceIp(const QString& value);
    QString originalInterfaceIp6() const;
    void setOriginalInterfaceIp6(const QString& value);
    QString originalGatewayIp6() const;
    void setOriginalGatewayIp6(const QString& value);
    quint32 originalMtu6() const;
    void setOriginalMtu6(quint32 value);
    QString tunnelDeviceLocalAddress() const;
    void setTunnelDeviceLocalAddress(const QString& value);
    bool tapAdapterMissing() const;
    void setTapAdapterMissing(bool value);
    // Rebuilt from the file on each call, in the order the errors were set; keep the result when
    // looping over it.
    QStringList splitTunnelSupportErrors() const;
    void setSplitTunnelSupportErrors(const QStringList& errors);
    // Answered from memory, so it costs no file access.
    bool vpnEnabled() const { return m_vpnEnabled; }
    void setVpnEnabled(bool value);
    NetExtensionState netExtensionState() const;
    void setNetExtensionState(NetExtensionState value);

signals:
    // Emitted after the new value is stored, so a getter called from a directly connected receiver
    // returns it. While the network values are being set one after another, such a receiver can
    // still see old values for those not yet set.
    void originalGatewayIpChanged();
    void originalInterfaceChanged();
    void originalInterfaceIpChanged();
    void originalInterfaceIp6Changed();
    void originalGatewayIp6Changed();
    void originalInterfaceNetPrefixChanged();
    void originalMtuChanged();
    void originalMtu6Changed();
    void tunnelDeviceLocalAddressChanged();
    void tapAdapterMissingChanged();
    void splitTunnelSupportErrorsChanged();
    void vpnEnabledChanged();
    void netExtensionStateChanged();

private:
    bool m_vpnEnabled = false; // not stored: every run starts with the VPN off
};

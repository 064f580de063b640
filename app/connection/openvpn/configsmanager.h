#pragma once
#include <QObject>
#include <QProcess>
#include <QString>

// Where the OpenVPN files live; relative paths are relative to the working directory.
extern QString configsDir;        // "zentrava_certs"
extern QString configsWinDir;     // configsDir + "/windows/config"
extern QString configsZipPath;    // "zentrava-vpn-certs.zip"
extern QString currentConfigPath; // absolute path of configsWinDir + "/current.ovpn"
extern QString currentConfigName; // "current.ovpn"
// Proxy credentials for openvpn's HTTP proxy option: "/proxy.auth" at the root of the drive of
// the working directory. This build's drive root is the working directory itself.
extern QString proxyAuthPath;

// Resolves currentConfigPath and proxyAuthPath against the working directory (done before main;
// tests that change the working directory call it again).
void initConfigPaths();

// The per-server OpenVPN configurations: the archive from the backend, unpacked, pruned and
// stored encrypted; read back one server at a time.
class ConfigsManager : public QObject
{
    Q_OBJECT
public:
    explicit ConfigsManager(QObject* parent = nullptr);
    ~ConfigsManager() override;

    // Plain text of one server's configuration; throws Error Unknown when it cannot be read.
    static QString readConfig(const QString& name);
    // Encrypts every "*.ovpn" directly in dir; throws Error Unknown on the first failure.
    static void encryptConfigs(const QString& dir);
    static void encryptConfigs() { encryptConfigs(configsWinDir); }

    // The unpacked folder before it replaces configsDir.
    static QString freshDir() { return configsDir + QStringLiteral(".new"); }

public slots:
    void prepareConfigs(QByteArray data);

signals:
    void prepareConfigsFinished(bool successful);

private slots:
    void archiveExtracted(int exitCode, QProcess::ExitStatus currStatus);

private:
    void finish(bool ok);
    // Drops the half-made fresh folder and reports the failure.
    void failUnpacked();
    QProcess* m_unzip = nullptr;
};

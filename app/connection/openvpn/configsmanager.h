#pragma once
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Where the OpenVPN files live; relative paths are relative to the working directory.
extern QString configsDir;        // "zentrava_certs"
extern QString configsWinDir;     // configsDir + "/windows/config"
extern QString configsZipPath;    // "zentrava-vpn-certs.zip"
extern QString currentConfigPath; // absolute path of configsWinDir + "/current.ovpn", there only until openvpn answers
extern QString currentConfigName; // "current.ovpn"
// Proxy credentials for openvpn's HTTP proxy option: "proxy.auth" in the working directory, the
// program's data folder.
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
    // True when the set in force holds a configuration.
    static bool hasConfigs();
    // What a run that ended without cleaning up leaves: the working configuration, the proxy
    // credentials, the archive and a half-made set. All of it may hold secrets in the clear.
    static void removeLeftovers();
    // Removes every file under dir, other than the encrypted configurations, that holds key
    // material; returns their names.
    static QStringList removeKeyFiles(const QString& dir);
    // How long the unpacking tool may run.
    static int unzipTimeoutMs;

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
    QTimer* m_unzipTimer = nullptr;
};

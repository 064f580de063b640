#pragma once
#include "split/appscanner.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

// The native side of the page that picks applications bypassing the VPN: scans on request and keeps
// the last result; small path helpers. The chosen list itself lives in the settings.
class BypassVpnManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList scannedApplications READ scannedApplications NOTIFY applicationListChanged)
    Q_PROPERTY(bool scanActive READ scanActive NOTIFY scanActiveChanged)
    Q_PROPERTY(QString linuxNetClsPath READ linuxNetClsPath CONSTANT)
public:
    // Without a scanner, the platform's own.
    explicit BypassVpnManager(QObject* parent = nullptr, std::unique_ptr<AppScanner> scanner = {});
    ~BypassVpnManager() override;

    QVariantList scannedApplications() const { return m_scannedApplications; }
    bool scanActive() const { return m_scanActive; }
    QString linuxNetClsPath() const { return {}; }

    // Without force, scans only until the first result has arrived.
    Q_INVOKABLE void scanApplications(bool force = false);
    Q_INVOKABLE QString getNameFromPath(const QString& path) const;
    Q_INVOKABLE bool validateCustomPath(const QString& path) const;
    // "address/prefix" of the network part; empty for text that is no subnet.
    Q_INVOKABLE QString normalizeSubnet(const QString& text) const;
    // The target of a shortcut; empty (logged) when it cannot be read.
    Q_INVOKABLE QString readWinLinkTarget(const QString& path) const;

signals:
    void applicationListChanged(QVariantList scannedApplications);
    void scanActiveChanged(bool scanActive);

private:
    void onScanComplete(const QVariantList& applications);

    std::unique_ptr<AppScanner> m_scanner;
    QVariantList m_scannedApplications;
    bool m_stale = true;
    bool m_scanActive = false;
};

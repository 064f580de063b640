#pragma once
#include <QObject>
#include <QVariantList>

#include <memory>

// Lists the applications installed for the user; the platform supplies the scanner.
class AppScanner : public QObject
{
    Q_OBJECT
public:
    AppScanner() = default;
    // Starts a scan and returns at once; applicationScanComplete follows on the scanner's thread.
    virtual void scan() = 0;

signals:
    // One map per application ("name", "path", "folders", "includedApps"); may be partial after a failure.
    void applicationScanComplete(QVariantList applications);
};

std::unique_ptr<AppScanner> createAppScanner();

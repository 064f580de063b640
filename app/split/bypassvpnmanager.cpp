/*
 * Runs application scans one at a time, caches the latest list, and offers helpers for paths,
 * subnets and shortcuts. scanApplications() starts the scanner, whose completion signal leads to
 * onScanComplete(), where the result is stored and announced.
 */
#include "split/bypassvpnmanager.h"

#include "core/error.h"
#include "split/winappscanner.h"
#include "win/shelllinkreader.h"

#include <QHostAddress>

BypassVpnManager::BypassVpnManager(QObject* parent, std::unique_ptr<AppScanner> scanner)
    : QObject(parent), m_scanner(scanner ? std::move(scanner) : createAppScanner())
{
    connect(m_scanner.get(), &AppScanner::applicationScanComplete, this, &BypassVpnManager::onScanComplete);
}

BypassVpnManager::~BypassVpnManager() = default;

void BypassVpnManager::scanApplications(bool force)
{
    // force overrides only an existing result; a scan under way is never doubled.
    if ((!force && !m_stale) || m_scanActive)
        return;
    m_scanActive = true;
    emit scanActiveChanged(true);
    m_scanner->scan();
}

void BypassVpnManager::onScanComplete(const QVariantList& applications)
{
    // All state is settled before the signals, so a slot that reads it or asks for another scan
    // sees this one as finished.
    m_scannedApplications = applications;
    m_stale = false;
    m_scanActive = false;
    emit scanActiveChanged(false);
    emit applicationListChanged(m_scannedApplications);
}

QString BypassVpnManager::getNameFromPath(const QString& path) const { return appNameFromPath(path); }

bool BypassVpnManager::validateCustomPath(const QString&) const { return true; }

QString BypassVpnManager::normalizeSubnet(const QString& text) const
{
    const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
    // A null address is how parseSubnet() reports text it cannot parse.
    if (subnet.first.isNull())
        return {};
    return QStringLiteral("%1/%2").arg(subnet.first.toString()).arg(subnet.second);
}

QString BypassVpnManager::readWinLinkTarget(const QString& path) const
{
    try {
        ShellLinkReader reader;
        if (reader.load(path))
            return reader.target(path);
    } catch (const Error&) {
    }
    qWarning() << "Can't read target of link" << path;
    return {};
}

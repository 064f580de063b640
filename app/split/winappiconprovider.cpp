/*
 * Turns a percent-encoded file path into a pixmap for QML. requestPixmap decodes the path, settles
 * the size and picks a source: a system icon for the web host, the link's icon location for a
 * .lnk, otherwise the file's first icon group. Remote paths are not read. A helper that throws
 * Error or returns a null pixmap leads to the same end, a cached default icon guarded by a mutex.
 */
#include "split/winappiconprovider.h"

#include "core/error.h"
#include "split/winappscanner.h"
#include "split/wincominit.h"
#include "win/remotepath.h"
#include "win/shelllinkreader.h"
#include "win/winicon.h"
#include "win/winresourcemodule.h"

#include <QUrl>

#include <limits>

namespace {

const QString kSystemModule = QStringLiteral("shell32.dll");
constexpr int kWebHostIconPosition = 13;

// Errors are left to requestPixmap, which catches them around both of its calls.
QPixmap systemIcon(int position, const QSize& size)
{
    const WinResourceModule module(kSystemModule);
    const auto names = module.iconGroupNames(position, kSystemModule);
    const WinIcon icon(module.handle(), names.second, size, kSystemModule);
    return icon.toPixmap();
}

// index > 0: a position among the icon groups; index < 0: minus a resource id; 0: the first group.
QPixmap moduleIcon(const QString& file, int index, const QSize& size)
{
    const WinResourceModule module(file);
    const auto names = module.iconGroupNames(index > 0 ? index : -1, file);
    WinResourceName wanted = names.second;
    // Widened before negating, because the lowest int has no positive counterpart. Index -101
    // gives id 101; -70000 gives 70000, above 65535, so it is not cut down to some other id and
    // wanted stays as it was.
    if (index < 0 && -static_cast<qint64>(index) <= std::numeric_limits<quint16>::max())
        wanted = WinResourceName(static_cast<quint16>(-index));
    if (!wanted.isEmpty()) {
        // Caught here rather than in requestPixmap, so a bad index still yields the file's own
        // first icon instead of the default one.
        try {
            const WinIcon icon(module.handle(), wanted, size, file);
            return icon.toPixmap();
        } catch (const Error& e) {
            qWarning() << "Icon resource" << index << "doesn't exist in" << file << "-" << e.what();
        }
    }
    const WinIcon icon(module.handle(), names.first, size, file);
    return icon.toPixmap();
}

QPixmap linkIcon(const QString& path, const QSize& size)
{
    ShellLinkReader reader;
    if (!reader.load(path))
        return {};
    ShellLinkReader::IconLocation location = reader.iconLocation(path);
    // A link without an icon of its own shows its target's first icon.
    if (location.path.isEmpty())
        location = {reader.target(path), 0};
    // An .ico file holds no resource groups, so it is read directly and the index is ignored.
    if (location.path.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
        const WinIcon icon(location.path, size);
        return icon.toPixmap();
    }
    if (location.path.isEmpty())
        return {};
    return moduleIcon(location.path, location.index, size);
}

// Sizes from QML may be unset (-1) or zero in either dimension.
QSize effectiveSize(const QSize& requested)
{
    // A missing dimension takes the other's value: (48, 0) becomes 48x48, and (-1, -1) becomes
    // 32x32.
    const int w = requested.width() > 0 ? requested.width() : requested.height();
    const int h = requested.height() > 0 ? requested.height() : requested.width();
    return {w > 0 ? w : WinAppIconProvider::defaultIconSize, h > 0 ? h : WinAppIconProvider::defaultIconSize};
}

} // namespace

WinAppIconProvider::WinAppIconProvider() : QQuickImageProvider(QQmlImageProviderBase::Pixmap) {}

QPixmap WinAppIconProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    const QSize iconSize = effectiveSize(requestedSize);
    // Asynchronous images are requested on a loader thread, which may not be in COM yet.
    const WinComInit com;
    QPixmap pixmap;
    try {
        if (isRemotePath(path))
            qInfo() << "Not reading an icon from another machine:" << path;
        else if (!webHostPath().isEmpty() && path.compare(webHostPath(), Qt::CaseInsensitive) == 0)
            pixmap = systemIcon(kWebHostIconPosition, iconSize);
        else if (path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
            pixmap = linkIcon(path, iconSize);
        else
            pixmap = moduleIcon(path, 0, iconSize);
    } catch (const Error& e) {
        qWarning() << "Can't get app icon for" << path << "-" << e;
    }
    if (pixmap.isNull()) {
        QMutexLocker lock(&m_defaultLock);
        // One icon is cached, for the last size loaded. Icon and size are set only after
        // systemIcon has returned, so a failed load leaves the old pair matching.
        if (m_defaultIcon.isNull() || m_defaultIconSize != iconSize) {
            qInfo() << "Load default icon with size" << iconSize;
            try {
                m_defaultIcon = systemIcon(0, iconSize);
                m_defaultIconSize = iconSize;
            } catch (const Error& e) {
                qWarning() << "Can't load default icon for" << path << "-" << e;
            }
        }
        pixmap = m_defaultIcon;
    }
    if (size)
        *size = pixmap.size();
    return pixmap;
}

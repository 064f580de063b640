#include "firewall/firewallappid.h"

#include "core/error.h"
#include "win/shelllinkreader.h"

#include <cstring>

FirewallAppId::~FirewallAppId() { release(); }

void FirewallAppId::release()
{
    if (m_blob)
        winapi::FwpmFreeMemory0(reinterpret_cast<void**>(&m_blob));
    m_blob = nullptr;
}

void FirewallAppId::getAppId(ShellLinkReader* linkReader, const QString& path, QString* resolvedPath)
{
    // Cleared up front, so each early return below leaves it empty.
    if (resolvedPath)
        resolvedPath->clear();
    release();
    // A shortcut stands for its target.
    const bool isLink = path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
    QString file = path;
    if (isLink) {
        file.clear();
        if (linkReader && linkReader->load(path))
            file = linkReader->target(path);
        if (file.isEmpty()) {
            qWarning() << "Can't find link target for" << path;
            return;
        }
    }
    const winapi::Status status = winapi::FwpmGetAppIdFromFileName0(file, &m_blob);
    if (status != winapi::ERROR_SUCCESS) {
        // Null is how isNull() reports the failure, and it keeps release() from freeing anything
        // later.
        m_blob = nullptr;
        if (isLink)
            qWarning() << "Can't get app ID for" << path << "->" << file << "-" << SystemError(ZV_HERE, int(status));
        else
            qWarning() << "Can't get app ID for" << path << "-" << SystemError(ZV_HERE, int(status));
        return;
    }
    if (isLink)
        qInfo() << "Got app ID for" << path << "->" << file;
    else
        qInfo() << "Got app ID for" << path;
    if (resolvedPath)
        *resolvedPath = file;
}

QByteArray FirewallAppId::toByteArray() const
{
    // A null id gives an empty array; otherwise the bytes are copied, so the result outlives the
    // blob.
    if (!m_blob)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(m_blob->data), int(m_blob->size));
}

bool FirewallAppId::operator==(const QByteArray& bytes) const
{
    if (!m_blob)
        return bytes.isEmpty();
    // Sizes are compared first, so memcmp never reads past the shorter buffer.
    return int(m_blob->size) == bytes.size() && std::memcmp(m_blob->data, bytes.constData(), m_blob->size) == 0;
}

bool appIdLess(const FirewallAppId& a, const FirewallAppId& b)
{
    // Two nulls compare as equal (false both ways), which sorting needs.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    // Bytes 01 02 against 01 02 03: the common 2 bytes match, so 2 < 3 puts the shorter first.
    const quint32 common = std::min(a.blob()->size, b.blob()->size);
    const int c = std::memcmp(a.blob()->data, b.blob()->data, common); // memcmp compares unsigned bytes
    if (c != 0)
        return c < 0;
    return a.blob()->size < b.blob()->size;
}

QDebug debugAppId(QDebug debug, const FirewallAppId& id)
{
    if (id.isNull())
        return debug << "<null>";
    return debug << appIdText(QByteArray::fromRawData(reinterpret_cast<const char*>(id.blob()->data), int(id.blob()->size)));
}

QString appIdText(const QByteArray& id)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(id.constData()), id.size() / 2);
}

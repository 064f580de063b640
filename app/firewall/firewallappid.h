#pragma once
#include "winapi/wfp.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <utility>

class ShellLinkReader;

// A WFP application id: the blob FwpmGetAppIdFromFileName0 makes from an executable's path, owned here.
// Null when there is no id.
class FirewallAppId
{
public:
    FirewallAppId() = default;
    ~FirewallAppId();

    FirewallAppId(const FirewallAppId&) = delete;
    FirewallAppId& operator=(const FirewallAppId&) = delete;

    // Releases any id held, then makes one from path. A shortcut (".lnk", any case) stands for its target,
    // read through linkReader; without one it gives no id. resolvedPath receives the path the id was made
    // from (empty on failure).
    void getAppId(ShellLinkReader* linkReader, const QString& path, QString* resolvedPath = nullptr);

    // Exchanges the ids held (ids are owned, so they move rather than copy).
    void swap(FirewallAppId& other) { std::swap(m_blob, other.m_blob); }

    bool isNull() const { return m_blob == nullptr; }
    const winapi::FWP_BYTE_BLOB* blob() const { return m_blob; }
    winapi::FWP_BYTE_BLOB* blob() { return m_blob; }
    QByteArray toByteArray() const;

    bool operator==(const QByteArray& bytes) const;
    bool operator!=(const QByteArray& bytes) const { return !(*this == bytes); }

private:
    void release();

    winapi::FWP_BYTE_BLOB* m_blob = nullptr;
};

// Null ids first; then bytewise as unsigned values, a prefix before the longer id.
bool appIdLess(const FirewallAppId& a, const FirewallAppId& b);

QDebug debugAppId(QDebug debug, const FirewallAppId& id);
// An application id's bytes as the text of its path.
QString appIdText(const QByteArray& id);

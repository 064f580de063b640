/*
 * Backs four change-notified properties and a snapshot of them. The setters share one helper that
 * compares, stores and signals, so setting an equal value stays silent; toVariantMap copies the
 * current values out.
 */
#include "split/systemapplication.h"

#include <QVariantMap>

namespace {
template<typename T, typename Signal>
void assign(SystemApplication* object, T& member, const T& value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    // Emitted after the store, so a slot that reads the property back gets the new value.
    emit(object->*changed)();
}
} // namespace

void SystemApplication::setPath(const QString& path) { assign(this, m_path, path, &SystemApplication::pathChanged); }
void SystemApplication::setName(const QString& name) { assign(this, m_name, name, &SystemApplication::nameChanged); }
void SystemApplication::setFolders(const QStringList& folders)
{
    assign(this, m_folders, folders, &SystemApplication::foldersChanged);
}
void SystemApplication::setIncludedApps(const QStringList& includedApps)
{
    assign(this, m_includedApps, includedApps, &SystemApplication::includedAppsChanged);
}

QVariant SystemApplication::toVariantMap() const
{
    return QVariantMap{{QStringLiteral("name"), m_name},
                       {QStringLiteral("path"), m_path},
                       {QStringLiteral("folders"), m_folders},
                       {QStringLiteral("includedApps"), m_includedApps}};
}

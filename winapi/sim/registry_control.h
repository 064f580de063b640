#pragma once
#include "winapi/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Test control of the simulated registry (HKEY_LOCAL_MACHINE, kept in the machine folder). Included by
// control.h. Paths are below HKEY_LOCAL_MACHINE ("SYSTEM\CurrentControlSet\Services\Dnscache"), any case.
namespace winapi::sim {

struct RegistryValue
{
    bool exists = false;
    quint32 type = 0;
    QByteArray data;
    // The data read as the type says: QString for strings, quint32 for DWORD, QStringList for multi-strings.
    QVariant value() const;
};

RegistryValue registryValue(const QString& keyPath, const QString& valueName);
bool registryKeyExists(const QString& keyPath);
// Creates the key and its parents as needed.
void setRegistryString(const QString& keyPath, const QString& valueName, const QString& value,
                       bool expandable = false);
void setRegistryDword(const QString& keyPath, const QString& valueName, quint32 value);
void setRegistryValue(const QString& keyPath, const QString& valueName, quint32 type, const QByteArray& data);
void deleteRegistryValue(const QString& keyPath, const QString& valueName);
// The value names of a key, in the order they were created.
QStringList registryValueNames(const QString& keyPath);

// Makes the registry call `call` ("RegOpenKeyExW", "RegSetValueExW", ...) fail with code when it acts on
// the key at keyPath; times as for failCall (< 0 always, 0 clears). Per process.
void failRegistryKey(const QString& call, const QString& keyPath, Status code, int times = 1);

} // namespace winapi::sim

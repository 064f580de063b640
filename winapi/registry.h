#pragma once
#include "winapi/errors.h"

#include <QByteArray>
#include <QString>

// The registry: keys under HKEY_LOCAL_MACHINE, with string, expandable-string, DWORD and other values.
// Key and value names are matched without regard to letter case and keep the case they were created with.
namespace winapi {

struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(quintptr(0x80000002u));

// Value types.
constexpr quint32 REG_NONE = 0;
constexpr quint32 REG_SZ = 1;
constexpr quint32 REG_EXPAND_SZ = 2;
constexpr quint32 REG_BINARY = 3;
constexpr quint32 REG_DWORD = 4;
constexpr quint32 REG_MULTI_SZ = 7;
constexpr quint32 REG_QWORD = 11;

// Key access rights.
constexpr quint32 KEY_QUERY_VALUE = 0x0001;
constexpr quint32 KEY_SET_VALUE = 0x0002;
constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr quint32 KEY_NOTIFY = 0x0010;
constexpr quint32 KEY_WOW64_64KEY = 0x0100;
constexpr quint32 KEY_WOW64_32KEY = 0x0200;
constexpr quint32 KEY_READ = 0x20019;
constexpr quint32 KEY_WRITE = 0x20006;
constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

constexpr quint32 REG_OPTION_NON_VOLATILE = 0;
constexpr quint32 REG_CREATED_NEW_KEY = 1;
constexpr quint32 REG_OPENED_EXISTING_KEY = 2;

// RegGetValueW flags.
constexpr quint32 RRF_RT_REG_NONE = 0x00000001;
constexpr quint32 RRF_RT_REG_SZ = 0x00000002;
constexpr quint32 RRF_RT_REG_EXPAND_SZ = 0x00000004;
constexpr quint32 RRF_RT_REG_BINARY = 0x00000008;
constexpr quint32 RRF_RT_REG_DWORD = 0x00000010;
constexpr quint32 RRF_RT_REG_MULTI_SZ = 0x00000020;
constexpr quint32 RRF_RT_REG_QWORD = 0x00000040;
constexpr quint32 RRF_RT_ANY = 0x0000FFFF;
constexpr quint32 RRF_NOEXPAND = 0x10000000;

// Opens an existing key below key (HKEY_LOCAL_MACHINE or an open key); ERROR_FILE_NOT_FOUND when it does not
// exist. An empty subKey opens key itself again.
Status RegOpenKeyExW(HKEY key, const QString& subKey, quint32 options, quint32 samDesired, HKEY* result);
// Opens the key, creating it and every missing parent first.
Status RegCreateKeyExW(HKEY key, const QString& subKey, quint32 options, quint32 samDesired, HKEY* result,
                       quint32* disposition = nullptr);
Status RegCloseKey(HKEY key);
// Deletes a key that has no subkeys.
Status RegDeleteKeyExW(HKEY key, const QString& subKey, quint32 samDesired);

// The value's type and raw bytes (strings as UTF-16LE including their terminator, DWORDs as 4 bytes
// little-endian). *dataSize holds the buffer size in bytes on entry and the value's size on return; a
// value larger than the buffer gives ERROR_MORE_DATA and leaves *data untouched. data may be null to ask
// for type and size only. An empty name is the key's default value.
Status RegQueryValueExW(HKEY key, const QString& valueName, quint32* type, QByteArray* data, quint32* dataSize);
// The same with a type restriction (RRF_RT_*): a value of another type gives ERROR_UNSUPPORTED_TYPE. An
// expandable string is expanded (and reported as REG_SZ) unless RRF_NOEXPAND is given. subKey may be empty.
Status RegGetValueW(HKEY key, const QString& subKey, const QString& valueName, quint32 flags, quint32* type,
                    QByteArray* data, quint32* dataSize);
// Creates or replaces the value; the key needs KEY_SET_VALUE.
Status RegSetValueExW(HKEY key, const QString& valueName, quint32 type, const QByteArray& data);
Status RegDeleteValueW(HKEY key, const QString& valueName);

// Encoding helpers for the raw value bytes.
QByteArray regStringData(const QString& text);     // UTF-16LE with the terminating NUL
QString regStringFromData(const QByteArray& data); // up to the first NUL
QByteArray regDwordData(quint32 value);
quint32 regDwordFromData(const QByteArray& data);  // 0 unless 4 bytes

} // namespace winapi

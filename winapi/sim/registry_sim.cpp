/*
 * Simulates the registry below HKEY_LOCAL_MACHINE: the Reg* calls work on a JSON key table kept in
 * a MachineStore named "registry", while open handles and planned failures live in process memory.
 * A call typically passes sim::enterCall, turns its handle into a path, checks access and planned
 * failures, and only then reads the table or changes it through updateKeys. Keys sit in one flat
 * object under their lower-case full path, next to the spelling they were created with. Value data
 * is stored as base64 of the raw bytes, and the reg*Data helpers convert strings and DWORDs to and
 * from those bytes.
 */
#include "winapi/kernel.h"
#include "winapi/registry.h"
#include "winapi/sim/defaultmachine.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/registry_control.h"
#include "winapi/sim/simcore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QtEndian>

namespace winapi {

namespace {

const QString kKeys = QStringLiteral("keys");

// What a handle stands for. It holds a path rather than the key's contents, so a key can be
// deleted while handles to it are open; later calls then find no entry and give ERROR_KEY_DELETED.
struct OpenKey
{
    QString path; // as created, "" for HKEY_LOCAL_MACHINE
    // The samDesired bits exactly as the opener passed them. Value calls test KEY_QUERY_VALUE or
    // KEY_SET_VALUE against them, with no mapping of other rights.
    quint32 access = 0;
};

struct KeyFailure
{
    Status code = ERROR_SUCCESS;
    // Calls still to fail; a negative count never runs down.
    int remaining = 0;
};

// Per-process state, as opposed to the key table in the store.
struct Registry
{
    // Guards handles, next and failures. It is not recursive, so don't call lookup, newHandle or
    // injectedKeyFailure while holding it. The functions here release it before they touch the
    // store.
    QMutex mutex;
    QHash<quintptr, OpenKey> handles;
    quintptr next = 0x3000;
    QHash<QString, KeyFailure> failures; // "call|lower path"

    // Leaves next alone, so a handle from before the reset is not issued again and fails lookup
    // instead of reaching some newer key.
    void reset()
    {
        QMutexLocker lock(&mutex);
        handles.clear();
        failures.clear();
    }
};

// Built on first use, which also registers the reset hook exactly once. The object is never
// deleted, so the pointer held by the hook stays valid until the process ends.
Registry& registry()
{
    static Registry* r = [] {
        auto* created = new Registry;
        sim::addResetHook([created] { created->reset(); });
        return created;
    }();
    return *r;
}

// Drops leading, trailing and doubled backslashes: "\SYSTEM\\Setup\" becomes "SYSTEM\Setup". Case
// is kept, since the result may become a key's displayed name.
QString normalisePath(const QString& path)
{
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts.append(p);
    return parts.join(QLatin1Char('\\'));
}

// The table index for a path. Every lookup must go through this form, or paths that differ only in
// case or extra backslashes would miss their key.
QString keyId(const QString& path) { return normalisePath(path).toLower(); }

// An empty parent means HKEY_LOCAL_MACHINE, so no leading backslash is added; an empty sub gives
// the parent itself.
QString joinPath(const QString& parent, const QString& sub)
{
    const QString s = normalisePath(sub);
    if (parent.isEmpty())
        return s;
    return s.isEmpty() ? parent : parent + QLatin1Char('\\') + s;
}

// Base64 lets arbitrary bytes, zeros included, survive as JSON text. JSON numbers are doubles,
// which hold any 32-bit type exactly.
QJsonObject valueEntry(const QString& name, quint32 type, const QByteArray& data)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("type"), double(type)},
                       {QStringLiteral("data"), QString::fromLatin1(data.toBase64())}};
}

// For "SYSTEM\Setup" this adds "system" and then "system\setup". Keys already present keep their
// values and their first spelling, so repeating the call changes nothing.
void putKey(QJsonObject& keys, const QString& path)
{
    // Every parent exists too.
    QString sofar;
    for (const QString& part : normalisePath(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        sofar = sofar.isEmpty() ? part : sofar + QLatin1Char('\\') + part;
        const QString id = sofar.toLower();
        if (!keys.contains(id))
            keys.insert(id, QJsonObject{{QStringLiteral("name"), sofar}, {QStringLiteral("values"), QJsonArray()}});
    }
}

// Creates the key if needed, then replaces the value whose name matches in any case, or appends a
// new one. A replaced value keeps its position and spelling: writing "START" over "Start" leaves
// "Start" in the list.
void putValue(QJsonObject& keys, const QString& path, const QString& name, quint32 type, const QByteArray& data)
{
    putKey(keys, path);
    const QString id = keyId(path);
    QJsonObject key = keys.value(id).toObject();
    QJsonArray values = key.value(QStringLiteral("values")).toArray();
    bool replaced = false;
    for (int i = 0; i < values.size(); ++i) {
        const QString existing = values.at(i).toObject().value(QStringLiteral("name")).toString();
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            values[i] = valueEntry(existing, type, data);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        values.append(valueEntry(name, type, data));
    // Qt's JSON containers are values, so the array and the key edited above are copies; both must
    // be put back for the change to reach the table.
    key.insert(QStringLiteral("values"), values);
    keys.insert(id, key);
}

// A fresh machine's registry: the configuration of its services.
QJsonObject seededKeys()
{
    QJsonObject keys;
    for (const sim::DefaultService& s : sim::defaultServices()) {
        const QString path = sim::servicesKeyPath() + QLatin1Char('\\') + s.name;
        putValue(keys, path, QStringLiteral("DisplayName"), REG_SZ, regStringData(s.displayName));
        putValue(keys, path, QStringLiteral("ImagePath"), REG_EXPAND_SZ, regStringData(s.imagePath));
        putValue(keys, path, QStringLiteral("Type"), REG_DWORD, regDwordData(s.type));
        putValue(keys, path, QStringLiteral("Start"), REG_DWORD, regDwordData(s.startType));
        if (!s.objectName.isEmpty())
            putValue(keys, path, QStringLiteral("ObjectName"), REG_SZ, regStringData(s.objectName));
    }
    return keys;
}

// The seed applies only while the document has no "keys" entry. An entry that is present but empty
// counts as a real, empty registry and is not seeded again.
QJsonObject keysOf(const QJsonObject& document)
{
    return document.contains(kKeys) ? document.value(kKeys).toObject() : seededKeys();
}

// Reads never write the seed back; it is first stored by an update that succeeds.
QJsonObject readKeys() { return keysOf(sim::MachineStore(QStringLiteral("registry")).read()); }

// Runs change on the key table under the store's lock; change returns the status to give (success writes).
Status updateKeys(const std::function<Status(QJsonObject&)>& change)
{
    Status result = ERROR_SUCCESS;
    const bool stored = sim::MachineStore(QStringLiteral("registry")).update([&](QJsonObject& doc) {
        // Read inside the callback, so that change works on the table as it is under the lock and
        // not on an older copy.
        QJsonObject keys = keysOf(doc);
        result = change(keys);
        if (result != ERROR_SUCCESS)
            return false;
        doc.insert(kKeys, keys);
        return true;
    });
    // A false from update() is reported as ERROR_LOCK_VIOLATION, whatever change returned.
    return stored ? result : ERROR_LOCK_VIOLATION;
}

// Looks up a failure planned with failRegistryKey and uses up one of its times. With times 2, the
// first two matching calls get the code and the third proceeds normally; a negative count is
// neither lowered nor removed. The call name must match exactly, while the path may be in any
// case.
Status injectedKeyFailure(const char* call, const QString& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.failures.isEmpty())
        return ERROR_SUCCESS;
    const auto it = r.failures.find(QLatin1String(call) + QLatin1Char('|') + keyId(path));
    if (it == r.failures.end())
        return ERROR_SUCCESS;
    // Copied first, because the entry may be erased below.
    const Status code = it->code;
    if (it->remaining > 0 && --it->remaining == 0)
        r.failures.erase(it);
    return code;
}

// The open key behind a handle; false for an unknown handle.
bool lookup(HKEY key, OpenKey* out)
{
    // The predefined root is a constant, not an entry in the table, so it needs no opening and
    // gets full access.
    if (key == HKEY_LOCAL_MACHINE) {
        *out = OpenKey{QString(), KEY_ALL_ACCESS};
        return true;
    }
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The entry is copied out under the lock, so the caller can go on without holding it even if
    // another thread closes the handle.
    const auto it = r.handles.constFind(reinterpret_cast<quintptr>(key));
    if (it == r.handles.constEnd())
        return false;
    *out = *it;
    return true;
}

// Ids only grow, so a closed handle's number is not handed to another key.
HKEY newHandle(const QString& path, quint32 access)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const quintptr id = r.next;
    r.next += 4;
    r.handles.insert(id, OpenKey{path, access});
    return reinterpret_cast<HKEY>(id);
}

// Returns false for a missing key as well as a missing value, since absent JSON entries read as
// empty. type and data are then left untouched.
bool findValue(const QJsonObject& keys, const QString& path, const QString& name, quint32* type, QByteArray* data)
{
    const QJsonArray values = keys.value(keyId(path)).toObject().value(QStringLiteral("values")).toArray();
    for (const QJsonValue& v : values) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0) {
            *type = quint32(o.value(QStringLiteral("type")).toDouble());
            *data = QByteArray::fromBase64(o.value(QStringLiteral("data")).toString().toLatin1());
            return true;
        }
    }
    return false;
}

// The path as spelled when the key was created, or an empty string if there is no such key.
QString displayPath(const QJsonObject& keys, const QString& path)
{
    return keys.value(keyId(path)).toObject().value(QStringLiteral("name")).toString();
}

// Shared body of open and create. Once past the result check, *result is null on any failure. The
// handle records the stored spelling of the path, not the caller's.
Status openOrCreate(const char* call, HKEY key, const QString& subKey, quint32 samDesired, HKEY* result,
                    bool create, quint32* disposition)
{
    if (const Status fail = sim::enterCall(call, {subKey, QString::number(samDesired, 16)}))
        return fail;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey parent;
    if (!lookup(key, &parent))
        return ERROR_INVALID_HANDLE;
    const QString path = joinPath(parent.path, subKey);
    // An empty path is the root itself. Opening it gives a new handle with the requested access;
    // creating it is refused. Planned failures are not consulted for it.
    if (path.isEmpty())
        return create ? ERROR_INVALID_PARAMETER : (*result = newHandle(path, samDesired), ERROR_SUCCESS);
    if (const Status fail = injectedKeyFailure(call, path))
        return fail;
    QString shown;
    if (create) {
        bool existed = false;
        const Status s = updateKeys([&](QJsonObject& keys) {
            // Must be read before putKey, which makes the key exist and would turn every creation
            // into REG_OPENED_EXISTING_KEY.
            existed = keys.contains(keyId(path));
            putKey(keys, path);
            shown = displayPath(keys, path);
            return ERROR_SUCCESS;
        });
        if (s != ERROR_SUCCESS)
            return s;
        if (disposition)
            *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    } else {
        const QJsonObject keys = readKeys();
        if (!keys.contains(keyId(path)))
            return ERROR_FILE_NOT_FOUND;
        shown = displayPath(keys, path);
    }
    *result = newHandle(shown, samDesired);
    return ERROR_SUCCESS;
}

} // namespace

Status RegOpenKeyExW(HKEY key, const QString& subKey, quint32 options, quint32 samDesired, HKEY* result)
{
    Q_UNUSED(options)
    return openOrCreate("RegOpenKeyExW", key, subKey, samDesired, result, false, nullptr);
}

Status RegCreateKeyExW(HKEY key, const QString& subKey, quint32 options, quint32 samDesired, HKEY* result,
                       quint32* disposition)
{
    Q_UNUSED(options)
    return openOrCreate("RegCreateKeyExW", key, subKey, samDesired, result, true, disposition);
}

Status RegCloseKey(HKEY key)
{
    if (const Status fail = sim::enterCall("RegCloseKey"))
        return fail;
    // The predefined root has no table entry to remove, so closing it succeeds and it stays
    // usable.
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.handles.remove(reinterpret_cast<quintptr>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Removes one key with its values, but only if nothing lies below it. Open handles to the key
// remain in the table until closed.
Status RegDeleteKeyExW(HKEY key, const QString& subKey, quint32 samDesired)
{
    if (const Status fail = sim::enterCall("RegDeleteKeyExW", {subKey, QString::number(samDesired, 16)}))
        return fail;
    OpenKey parent;
    if (!lookup(key, &parent))
        return ERROR_INVALID_HANDLE;
    const QString path = joinPath(parent.path, subKey);
    if (path.isEmpty())
        return ERROR_ACCESS_DENIED;
    if (const Status fail = injectedKeyFailure("RegDeleteKeyExW", path))
        return fail;
    return updateKeys([&](QJsonObject& keys) {
        const QString id = keyId(path);
        if (!keys.contains(id))
            return ERROR_FILE_NOT_FOUND;
        // Keys are stored flat, so subkeys are found by prefix. The added backslash matters:
        // without it "system\foobar" would count as a subkey of "system\foo".
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.key().startsWith(id + QLatin1Char('\\')))
                return ERROR_ACCESS_DENIED; // has subkeys
        keys.remove(id);
        return ERROR_SUCCESS;
    });
}

namespace {

// Shared body of RegQueryValueExW and RegGetValueW. Only the latter sets restricted, which turns
// on the type filter and the expansion of REG_EXPAND_SZ.
Status queryValue(const char* call, HKEY key, const QString& subKey, const QString& valueName, quint32* type,
                  QByteArray* data, quint32* dataSize, quint32 flags, bool restricted)
{
    if (const Status fail = sim::enterCall(call, {subKey, valueName}))
        return fail;
    OpenKey open;
    if (!lookup(key, &open))
        return ERROR_INVALID_HANDLE;
    const QString path = joinPath(open.path, subKey);
    // The handle's own access counts only when the value is read from that very key; with a subKey
    // it is not consulted.
    if (subKey.isEmpty() && key != HKEY_LOCAL_MACHINE && !(open.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (const Status fail = injectedKeyFailure(call, path))
        return fail;
    const QJsonObject keys = readKeys();
    // With no subKey the handle was opened on this key, so a missing entry means it was deleted
    // since. With a subKey it is simply not found.
    if (!path.isEmpty() && !keys.contains(keyId(path)))
        return subKey.isEmpty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    quint32 valueType = 0;
    QByteArray bytes;
    if (!findValue(keys, path, valueName, &valueType, &bytes))
        return ERROR_FILE_NOT_FOUND;
    if (restricted) {
        static const QHash<quint32, quint32> allowed = {
            {REG_NONE, RRF_RT_REG_NONE}, {REG_SZ, RRF_RT_REG_SZ}, {REG_EXPAND_SZ, RRF_RT_REG_EXPAND_SZ},
            {REG_BINARY, RRF_RT_REG_BINARY}, {REG_DWORD, RRF_RT_REG_DWORD}, {REG_MULTI_SZ, RRF_RT_REG_MULTI_SZ},
            {REG_QWORD, RRF_RT_REG_QWORD}};
        // A type that is not in the map yields 0 and is refused whatever the flags.
        if (!(allowed.value(valueType) & flags))
            return ERROR_UNSUPPORTED_TYPE;
        // Expansion comes before the size is taken, so the caller sees the size of the expanded
        // text and the type REG_SZ.
        if (valueType == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
            QString expanded;
            ExpandEnvironmentStrings(regStringFromData(bytes), &expanded, 32767);
            bytes = regStringData(expanded);
            valueType = REG_SZ;
        }
    }
    if (type)
        *type = valueType;
    const quint32 size = quint32(bytes.size());
    // *dataSize goes in as the room available and comes out as the size needed. "abc" as REG_SZ
    // takes 8 bytes: with 6 offered, the caller gets ERROR_MORE_DATA, *dataSize 8 and data
    // unchanged. Without data, the call just reports the size and succeeds.
    if (dataSize) {
        const quint32 available = *dataSize;
        *dataSize = size;
        if (data) {
            if (available < size)
                return ERROR_MORE_DATA;
            *data = bytes;
        }
    } else if (data) {
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

} // namespace

Status RegQueryValueExW(HKEY key, const QString& valueName, quint32* type, QByteArray* data, quint32* dataSize)
{
    return queryValue("RegQueryValueExW", key, QString(), valueName, type, data, dataSize, 0, false);
}

Status RegGetValueW(HKEY key, const QString& subKey, const QString& valueName, quint32 flags, quint32* type,
                    QByteArray* data, quint32* dataSize)
{
    return queryValue("RegGetValueW", key, subKey, valueName, type, data, dataSize, flags, true);
}

// Writes only to a key that exists and was opened with KEY_SET_VALUE; values directly on the
// predefined root are refused.
Status RegSetValueExW(HKEY key, const QString& valueName, quint32 type, const QByteArray& data)
{
    if (const Status fail = sim::enterCall("RegSetValueExW", {valueName, QString::number(type)}))
        return fail;
    OpenKey open;
    if (!lookup(key, &open))
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_LOCAL_MACHINE || !(open.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (const Status fail = injectedKeyFailure("RegSetValueExW", open.path))
        return fail;
    return updateKeys([&](QJsonObject& keys) {
        // Checked under the store's lock, because putValue would otherwise bring a deleted key
        // back to life.
        if (!keys.contains(keyId(open.path)))
            return ERROR_KEY_DELETED;
        putValue(keys, open.path, valueName, type, data);
        return ERROR_SUCCESS;
    });
}

// Has the same access rules as RegSetValueExW. Removing an entry keeps the order of the remaining
// values.
Status RegDeleteValueW(HKEY key, const QString& valueName)
{
    if (const Status fail = sim::enterCall("RegDeleteValueW", {valueName}))
        return fail;
    OpenKey open;
    if (!lookup(key, &open))
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_LOCAL_MACHINE || !(open.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (const Status fail = injectedKeyFailure("RegDeleteValueW", open.path))
        return fail;
    return updateKeys([&](QJsonObject& keys) {
        const QString id = keyId(open.path);
        if (!keys.contains(id))
            return ERROR_KEY_DELETED;
        QJsonObject k = keys.value(id).toObject();
        QJsonArray values = k.value(QStringLiteral("values")).toArray();
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i).toObject().value(QStringLiteral("name")).toString().compare(valueName, Qt::CaseInsensitive)
                == 0) {
                values.removeAt(i);
                k.insert(QStringLiteral("values"), values);
                keys.insert(id, k);
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

// UTF-16, low byte first, with a two-byte terminator that counts in the size: "Hi" becomes 48 00
// 69 00 00 00, six bytes.
QByteArray regStringData(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

// Stops at the first zero unit or at the end of the data, so a missing terminator is accepted and
// an odd last byte is ignored.
QString regStringFromData(const QByteArray& data)
{
    QString text;
    for (int i = 0; i + 1 < data.size(); i += 2) {
        // The uchar casts prevent sign extension; a byte of 0xE9 would otherwise fill the upper
        // bits where char is signed.
        const char16_t c = char16_t(uchar(data.at(i)) | (uchar(data.at(i + 1)) << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

// Low byte first on any host: 258 is stored as 02 01 00 00.
QByteArray regDwordData(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Data that is not exactly four bytes reads as 0, which cannot be told from a stored 0.
quint32 regDwordFromData(const QByteArray& data)
{
    return data.size() == 4 ? qFromLittleEndian<quint32>(data.constData()) : 0;
}

namespace sim {

QVariant RegistryValue::value() const
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return regStringFromData(data);
    case REG_DWORD:
        return regDwordFromData(data);
    case REG_MULTI_SZ: {
        QStringList list;
        const QString all = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
        // Each string ends in a zero and the list in one more, so splitting leaves empty pieces
        // that are dropped: "a", 0, "b", 0, 0 gives "a" and "b".
        for (const QString& s : all.split(QChar(0)))
            if (!s.isEmpty())
                list.append(s);
        return list;
    }
    default:
        // Other types come back as the raw QByteArray.
        return data;
    }
}

// Reads the store directly, without handles, access checks or planned failures. If nothing is
// found, exists is false and the other fields keep their defaults.
RegistryValue registryValue(const QString& keyPath, const QString& valueName)
{
    RegistryValue v;
    v.exists = findValue(readKeys(), keyPath, valueName, &v.type, &v.data);
    return v;
}

bool registryKeyExists(const QString& keyPath) { return readKeys().contains(keyId(keyPath)); }

// Unlike RegSetValueExW it needs no handle, creates a missing key and ignores planned failures, so
// a test can prepare state without using up the failures it has set.
void setRegistryValue(const QString& keyPath, const QString& valueName, quint32 type, const QByteArray& data)
{
    updateKeys([&](QJsonObject& keys) {
        putValue(keys, keyPath, valueName, type, data);
        return ERROR_SUCCESS;
    });
}

void setRegistryString(const QString& keyPath, const QString& valueName, const QString& value, bool expandable)
{
    setRegistryValue(keyPath, valueName, expandable ? REG_EXPAND_SZ : REG_SZ, regStringData(value));
}

void setRegistryDword(const QString& keyPath, const QString& valueName, quint32 value)
{
    setRegistryValue(keyPath, valueName, REG_DWORD, regDwordData(value));
}

// Goes through the public calls, so failures planned for them on this key apply here too. A
// missing key or value leaves the registry as it was.
void deleteRegistryValue(const QString& keyPath, const QString& valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, valueName);
        RegCloseKey(key);
    }
}

QStringList registryValueNames(const QString& keyPath)
{
    QStringList names;
    const QJsonArray values = readKeys().value(keyId(keyPath)).toObject().value(QStringLiteral("values")).toArray();
    for (const QJsonValue& v : values)
        names.append(v.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// One entry is kept per call and key; setting it again replaces both code and count. For calls
// that take a subkey, keyPath is the full path after joining.
void failRegistryKey(const QString& call, const QString& keyPath, Status code, int times)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const QString id = call + QLatin1Char('|') + keyId(keyPath);
    // A code of ERROR_SUCCESS clears as well, since injectedKeyFailure uses that value to mean no
    // failure.
    if (times == 0 || code == ERROR_SUCCESS)
        r.failures.remove(id);
    else
        r.failures.insert(id, KeyFailure{code, times});
}

} // namespace sim

} // namespace winapi

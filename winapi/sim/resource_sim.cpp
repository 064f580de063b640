/*
 * Simulates icon and string resources of Windows modules, with JSON documents standing in for the
 * binaries. LoadLibraryEx parses a file into a Module kept in one mutex-guarded table, and the
 * handle it returns is what EnumResourceNamesEx, LoadString and LoadImage look up. Icons come
 * either from a module's image list, drawn as a plain coloured rectangle, or from a real .ico
 * file. Both routes end in storeIcon, which hands out an HICON that lives until DestroyIcon.
 * Module and icon handles share one counter, and failures are reported through SetLastError with a
 * zero or false result.
 */
#include "winapi/kernel.h"
#include "winapi/resource.h"
#include "winapi/sim/disk_control.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/resource_internal.h"
#include "winapi/sim/simcore.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>

#include <algorithm>
#include <string>

namespace winapi {

namespace {

// One size of an icon. No pixels are kept: LoadImage paints a rectangle in this colour when the
// icon is asked for.
struct Image
{
    int size = 0;
    QColor color;
};

// One icon resource in its several sizes, known either by name or by id. An empty name is what
// marks it as numbered, so the id of a named group is not consulted.
struct Group
{
    QString name; // empty: numbered
    quint16 id = 0;
    QList<Image> images;
};

// A loaded module, complete once parsed: lookups only read it, and freeing it erases the whole
// entry.
struct Module
{
    QString path;
    QList<Group> groups; // in enumeration order
    QMap<quint32, QString> strings;
};

struct ResourceState
{
    // Guards the members below. It is not recursive, so code that holds it must not call
    // storeIcon, which locks it again.
    QMutex mutex;
    // Raised before use, so the first handle is 0x10001. Modules and icons draw from the same
    // counter, so one number cannot name both a module and an icon.
    quintptr nextHandle = 0x10000;
    QHash<HMODULE, Module> modules;
    QHash<HICON, QImage> icons;
};

// The state is built on first use, so it does not depend on the order in which static objects are
// initialised.
ResourceState& state()
{
    static ResourceState s;
    return s;
}

// Turns a resource name or type into text for the call log.
QString nameText(LPCWSTR name)
{
    if (!name)
        return QStringLiteral("null");
    // A small integer may be packed into the pointer itself. It has to be recognised before the
    // pointer is read as a string, since it is no valid address.
    if (IS_INTRESOURCE(name))
        return QStringLiteral("#%1").arg(RESOURCE_ID(name));
    return QString::fromUtf16(name);
}

// Fills the module from its JSON text. False means the marker value is absent or not 1, and the
// module is then left untouched.
bool parseModule(const QByteArray& data, Module* module)
{
    // Data that is not JSON gives an empty object, which the marker check below turns down, so no
    // separate parse error is needed.
    const QJsonObject json = QJsonDocument::fromJson(data).object();
    if (json.value(QStringLiteral("zvModule")).toInt() != 1)
        return false;
    for (const QJsonValue& g : json.value(QStringLiteral("iconGroups")).toArray()) {
        const QJsonObject o = g.toObject();
        Group group;
        // Upper case here makes the name comparison in the sort below independent of how the file
        // spells the names.
        group.name = o.value(QStringLiteral("name")).toString().toUpper();
        group.id = static_cast<quint16>(o.value(QStringLiteral("id")).toInt());
        for (const QJsonValue& i : o.value(QStringLiteral("images")).toArray())
            group.images.append({i.toObject().value(QStringLiteral("size")).toInt(),
                                 QColor(i.toObject().value(QStringLiteral("color")).toString())});
        module->groups.append(group);
    }
    // Windows lists named resources first, in order of their upper-case names, then ids in rising order.
    std::stable_sort(module->groups.begin(), module->groups.end(), [](const Group& a, const Group& b) {
        // Named groups go before numbered ones. Groups "B", 7, "A", 3 end up as "A", "B", 3, 7.
        if (a.name.isEmpty() != b.name.isEmpty())
            return !a.name.isEmpty();
        return a.name.isEmpty() ? a.id < b.id : a.name < b.name;
    });
    const QJsonObject strings = json.value(QStringLiteral("strings")).toObject();
    for (auto it = strings.begin(); it != strings.end(); ++it)
        module->strings.insert(it.key().toUInt(), it.value().toString());
    return true;
}

// The image closest to the size: the smallest at least as large, else the largest.
template<typename T, typename SizeOf>
int pickImage(const QList<T>& images, int wanted, SizeOf sizeOf)
{
    // For sizes 16, 32, 48 and a wanted 24, 16 is taken first, 32 replaces it because it fits, and
    // 48 fits but is larger, so 32 wins. For a wanted 64 none fits and 48 is the largest. A wanted
    // 0 fits every size and gives the smallest. An empty list gives -1, so callers check for that
    // before indexing.
    int best = -1;
    for (int i = 0; i < images.size(); ++i) {
        const int s = sizeOf(images.at(i));
        if (best < 0) {
            best = i;
            continue;
        }
        const int b = sizeOf(images.at(best));
        const bool fits = s >= wanted, bestFits = b >= wanted;
        if ((fits && (!bestFits || s < b)) || (!fits && !bestFits && s > b))
            best = i;
    }
    return best;
}

// Converts the image to one common pixel format and files it under a new handle. It takes the
// state mutex itself, so the caller must have let go of it.
HICON storeIcon(const QImage& image)
{
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    const HICON icon = ++s.nextHandle;
    s.icons.insert(icon, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return icon;
}

// Loads an .ico file from the simulated disk, picks the best of its images and scales it to the
// requested size.
HICON iconFromFile(const QString& file, int width, int height)
{
    Status error = ERROR_SUCCESS;
    const QString host = sim::hostPath(file, &error);
    if (error) {
        SetLastError(error);
        return 0;
    }
    if (!QFile::exists(host)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    QImageReader reader(host, "ico");
    QList<QImage> images;
    // An .ico file holds several images. One that does not decode is skipped, and the file is
    // refused only when none is left.
    do {
        const QImage image = reader.read();
        if (!image.isNull())
            images.append(image);
    } while (reader.jumpToNextImage());
    if (images.isEmpty()) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    const int wanted = std::max(width, height);
    const QImage& chosen = images.at(pickImage(images, wanted, [](const QImage& i) { return i.width(); }));
    // A zero dimension takes that of the chosen image, each side for itself: 32 by 0 on a 48 by 48
    // image gives 32 by 48.
    const QSize size(width ? width : chosen.width(), height ? height : chosen.height());
    return storeIcon(chosen.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// Opens a module file and registers its resources. There is no reference count: loading the same
// file twice gives two independent handles, each to be freed.
HMODULE LoadLibraryEx(const QString& fileName, void*, quint32 flags)
{
    if (const Status failure = sim::enterCall("LoadLibraryEx", {fileName, QString::number(flags)})) {
        SetLastError(failure);
        return 0;
    }
    Status error = ERROR_SUCCESS;
    QString host = sim::hostPath(fileName, &error);
    if (error) {
        SetLastError(error);
        return 0;
    }
    // A bare module name is searched for in the system directory.
    if (!fileName.contains(QLatin1Char('\\')) && !fileName.contains(QLatin1Char('/')) && !QFile::exists(host))
        host = sim::hostPath(sim::systemDirectory() + QLatin1Char('\\') + fileName);
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    Module module;
    module.path = fileName;
    // At most 1 MiB is read. Parsing happens before the mutex is taken, so a refused file leaves
    // no trace in the table.
    if (!parseModule(f.read(1 << 20), &module)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
    }
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    const HMODULE handle = ++s.nextHandle;
    s.modules.insert(handle, module);
    return handle;
}

namespace sim {
// Icons already loaded from the module stay valid, since each holds its own image.
bool freeResourceModule(HMODULE module)
{
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.modules.remove(module);
}
} // namespace sim


// Calls back for each icon group of the module in the order parseModule sorted them.
bool EnumResourceNamesEx(HMODULE module, LPCWSTR type, const EnumResNameProc& callback, quint32, quint16)
{
    if (const Status failure = sim::enterCall("EnumResourceNamesEx", {nameText(type)})) {
        SetLastError(failure);
        return false;
    }
    // The groups are copied under the mutex and walked after its release, so the callback may load
    // icons or strings, or even free the module.
    QList<Group> groups;
    {
        ResourceState& s = state();
        QMutexLocker lock(&s.mutex);
        const auto it = s.modules.constFind(module);
        if (it == s.modules.constEnd()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        // Icon groups are the one type simulated. Any other type leaves the list empty and is
        // reported as not found.
        if (IS_INTRESOURCE(type) && RESOURCE_ID(type) == RESOURCE_ID(RT_GROUP_ICON()))
            groups = it->groups;
    }
    if (groups.isEmpty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    for (const Group& g : groups) {
        // Owns the characters the callback is given. The pointer is good during the call only, so
        // a callback that wants the name later must copy it.
        const std::u16string name = g.name.toStdU16String();
        if (!callback(module, type, g.name.isEmpty() ? MAKEINTRESOURCE(g.id) : name.c_str())) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return false;
        }
    }
    return true;
}

// Looks up a string and returns its length. A buffer of 5 characters cuts "Network" to "Netw" and
// gives 4, leaving room for the terminator; a size of 0 or less gives the whole string.
int LoadString(HMODULE module, UINT id, QString* text, int bufferChars)
{
    if (const Status failure = sim::enterCall("LoadString", {QString::number(id)})) {
        SetLastError(failure);
        return 0;
    }
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    const auto it = s.modules.constFind(module);
    if (it == s.modules.constEnd()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto str = it->strings.constFind(id);
    // An empty string counts as absent, as a length of 0 is how failure is told.
    if (str == it->strings.constEnd() || str->isEmpty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    *text = bufferChars > 0 ? str->left(bufferChars - 1) : *str;
    return text->size();
}

// Produces an icon from a module's resources or, with LR_LOADFROMFILE, from a file.
HICON LoadImage(HMODULE module, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (const Status failure = sim::enterCall("LoadImage", {nameText(name), QString::number(width), QString::number(height)})) {
        SetLastError(failure);
        return 0;
    }
    if (type != IMAGE_ICON || width < 0 || height < 0 || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & LR_LOADFROMFILE) {
        // A file load needs a real string as name and no module; an id packed into the pointer
        // cannot be a path.
        if (module || IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return iconFromFile(QString::fromUtf16(name), width, height);
    }
    // Copied out of the table, because the group pointer is good only under the mutex and
    // storeIcon below needs that mutex free.
    Image chosen;
    {
        ResourceState& s = state();
        QMutexLocker lock(&s.mutex);
        const auto it = s.modules.constFind(module);
        if (it == s.modules.constEnd()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        const Group* group = nullptr;
        for (const Group& g : it->groups) {
            // An id matches numbered groups only and a string matches named ones only, in any
            // letter case.
            const bool match = IS_INTRESOURCE(name)
                ? g.name.isEmpty() && g.id == RESOURCE_ID(name)
                : !g.name.isEmpty() && g.name.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
            if (match) {
                group = &g;
                break;
            }
        }
        if (!group || group->images.isEmpty()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        chosen = group->images.at(pickImage(group->images, std::max(width, height), [](const Image& i) { return i.size; }));
    }
    QImage image(width ? width : chosen.size, height ? height : chosen.size, QImage::Format_ARGB32);
    image.fill(chosen.color);
    return storeIcon(image);
}

// Forgets the icon. A second call with the same handle fails, and since handles are not reused it
// cannot hit a newer icon.
bool DestroyIcon(HICON icon)
{
    sim::logCall("DestroyIcon");
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.icons.remove(icon)) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return false;
    }
    return true;
}

// Gives the icon's stored size and picture. A null info is reported as a bad icon handle too.
bool GetIconInfo(HICON icon, IconInfo* info)
{
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    const auto it = s.icons.constFind(icon);
    if (it == s.icons.constEnd() || !info) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return false;
    }
    info->width = it->width();
    info->height = it->height();
    info->color = *it;
    return true;
}

namespace sim {

// Icons created and not yet destroyed, which lets a test find a leaked one.
int liveIconCount()
{
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.icons.size();
}

int loadedModuleCount()
{
    ResourceState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.modules.size();
}

} // namespace sim
} // namespace winapi

/*
 * Answers module and symbol lookups from tables instead of real DLL files. A library exists once
 * it has an entry in the export table; loading it yields a handle and counts references, symbols
 * are resolved through that handle, and freeing counts down again. One mutex guards all the
 * tables. A reset unloads everything and unhides all exports, but keeps the definitions and the
 * handles already given out.
 */
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/sim/dpi_internal.h"
#include "winapi/sim/resource_internal.h"
#include "winapi/sim/simcore.h"

#include <QHash>
#include <QMutex>

// The system libraries of the simulated Windows: what each exports, from which Windows version, and the
// modules this process has loaded with their reference counts.
namespace winapi {

namespace {

// Returned for an empty module name without any lookup. It is not entered in the loaded table, so
// GetProcAddress() does not resolve symbols through it.
constexpr HMODULE kProgramModule = 0x400000;
constexpr HMODULE kFirstLibrary = 0x7ff10000;

// A default-constructed entry has a null address, which GetProcAddress() treats as a symbol that
// does not exist.
struct Export
{
    void* address = nullptr;
    quint32 minMajor = 0;
    quint32 minMinor = 0;
    // Makes the symbol look unexported without losing its address, so it can be shown again.
    bool hidden = false;
    quint32 minBuild = 0; // within minMajor.minMinor
};

// True when the running Windows is at least major.minor.build.
bool versionAtLeast(quint32 major, quint32 minor, quint32 build)
{
    if (!IsWindowsVersionOrGreater(major, minor, 0))
        return false;
    OsVersionInfo v;
    // The build counts only when the running version is exactly major.minor. If 10.0 build 15000
    // is required, 10.0 build 14000 fails, but any later major or minor passes whatever its build.
    return build == 0 || !GetVersionEx(&v) || v.majorVersion != major || v.minorVersion != minor
        || v.buildNumber >= build;
}

struct Libraries
{
    QMutex mutex;
    QHash<QString, QHash<QByteArray, Export>> exports; // by normalised library name
    QHash<HMODULE, QPair<QString, int>> loaded;        // handle -> (library, references)
    // Entries outlive unloading, so a library gets the same handle when loaded again. Having a
    // handle here does not mean it is loaded; only the table above tells that.
    QHash<QString, HMODULE> handles;                   // stable handle per library
    HMODULE nextHandle = kFirstLibrary;

    static Libraries& instance()
    {
        // Created once and never destroyed. The names from dpiExports() are used as keys
        // unchanged, so they must already be in the form normalised() produces.
        static Libraries* s = [] {
            auto* l = new Libraries;
            // The system's own libraries whose functions the window manager simulation provides.
            for (const sim::SystemExport& e : sim::dpiExports())
                l->exports[e.library].insert(e.symbol, Export{e.address, e.minMajor, e.minMinor, false, e.minBuild});
            sim::addResetHook([l] {
                QMutexLocker lock(&l->mutex);
                l->loaded.clear();
                for (auto& lib : l->exports)
                    for (Export& e : lib)
                        e.hidden = false;
            });
            return l;
        }();
        return *s;
    }
};

// Reduces a path to a lower-case file name with its extension, so "C:\Windows\System32\User32.DLL"
// and "user32" both become "user32.dll". Only backslashes separate folders.
QString normalised(const QString& fileName)
{
    QString name = fileName.section(QLatin1Char('\\'), -1).toLower();
    if (!name.endsWith(QLatin1String(".dll")))
        name += QLatin1String(".dll");
    return name;
}

} // namespace

// Finds a module that is already loaded and adds no reference, so its result needs no matching
// FreeLibrary().
HMODULE GetModuleHandle(const QString& moduleName)
{
    if (moduleName.isEmpty())
        return kProgramModule;
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    const HMODULE h = l.handles.value(normalised(moduleName));
    if (!h || !l.loaded.contains(h)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return h;
}

HMODULE LoadLibrary(const QString& fileName)
{
    if (const Status failure = sim::enterCall("LoadLibrary", {fileName})) {
        SetLastError(failure);
        return 0;
    }
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    const QString name = normalised(fileName);
    // Checked before the handle table is touched, because operator[] below would create an entry
    // for an unknown name.
    if (!l.exports.contains(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // A reference into the hash, so a new handle is stored by assigning to it. Nothing may be
    // inserted into handles while it is in use.
    HMODULE& h = l.handles[name];
    if (!h) {
        h = l.nextHandle;
        l.nextHandle += 0x10000;
    }
    auto it = l.loaded.find(h);
    if (it == l.loaded.end())
        l.loaded.insert(h, qMakePair(name, 1));
    else
        ++it->second;
    return h;
}

// Symbol names are matched with case, unlike library names. The entry is copied under the lock,
// and the lock is released before the version check, which makes a simulated call of its own and
// reads the store.
void* GetProcAddress(HMODULE module, const QByteArray& procName)
{
    if (const Status failure = sim::enterCall("GetProcAddress", {QString::number(module, 16), QString::fromLatin1(procName)})) {
        SetLastError(failure);
        return nullptr;
    }
    Libraries& l = Libraries::instance();
    QString name;
    Export e;
    {
        QMutexLocker lock(&l.mutex);
        const auto it = l.loaded.constFind(module);
        if (it == l.loaded.constEnd()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        name = it->first;
        e = l.exports.value(name).value(procName);
    }
    if (!e.address || e.hidden || !versionAtLeast(e.minMajor, e.minMinor, e.minBuild)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return e.address;
}

bool FreeLibrary(HMODULE module)
{
    if (const Status failure = sim::enterCall("FreeLibrary", {QString::number(module, 16)})) {
        SetLastError(failure);
        return false;
    }
    // Modules loaded only for their resources are kept apart.
    if (sim::freeResourceModule(module))
        return true;
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    auto it = l.loaded.find(module);
    if (it == l.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Each successful LoadLibrary() needs its own FreeLibrary(); the last one drops the entry, and
    // the handle is then invalid until the next load.
    if (--it->second == 0)
        l.loaded.erase(it);
    return true;
}

namespace sim {

// Also makes the library loadable if it had no exports yet. Defining a symbol again replaces its
// entry, which unhides it and drops any minimum build.
void defineLibraryExport(const QString& library, const QByteArray& symbol, void* address, quint32 minMajor,
                         quint32 minMinor)
{
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    l.exports[normalised(library)].insert(symbol, Export{address, minMajor, minMinor, false});
}

// Uses find() and not operator[], so an unknown library or symbol is ignored instead of being
// created and becoming loadable.
void hideLibraryExport(const QString& library, const QByteArray& symbol, bool hidden)
{
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    auto lib = l.exports.find(normalised(library));
    if (lib == l.exports.end())
        return;
    auto e = lib->find(symbol);
    if (e != lib->end())
        e->hidden = hidden;
}

// Gives 0 both for a library that was never loaded and for one whose references have all been
// released.
int libraryReferences(const QString& library)
{
    Libraries& l = Libraries::instance();
    QMutexLocker lock(&l.mutex);
    const HMODULE h = l.handles.value(normalised(library));
    return h ? l.loaded.value(h).second : 0;
}

} // namespace sim
} // namespace winapi

/*
 * Simulates windows that several processes share: a JSON table in the machine folder holds what
 * others may see, and an in-process map holds each window's procedure and creating thread.
 * Creating a window takes a handle from the table, then records the procedure locally. A message
 * to a window of this process goes through dispatch() to the creating thread, while one for
 * another process is appended to the table. There the owner's MessagePump takes it out and
 * dispatches it the same way. Table updates finish before a procedure is called from here, and the
 * map's mutex is released first too.
 */
#include "winapi/window.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/sim/delivery.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

// The window table lives in winsim/windows.json:
//   {"nextHandle": n, "windows": [{hwnd, pid, startTime, class, title, visible}],
//    "messages": [{hwnd, msg, wParam, lParam}]}
// Messages for a window of another process wait in "messages" until the owner's watcher (on the simulation
// thread) takes them out and queues them to the window's creating thread.

namespace winapi {

namespace {

// Constant-initialised, so the table is usable during static initialisation too.
constexpr QLatin1String kService("windows");
constexpr QLatin1String kWindows("windows");
constexpr QLatin1String kMessages("messages");
// Used when the table has no "nextHandle" yet. Handles then go up by 2: 0x10010, 0x10012, 0x10014.
constexpr HWND kFirstHandle = 0x10010;
// Fallback for a machine folder whose change notification is missed (inotify limits); a change normally
// arrives through the file-system watcher at once.
constexpr int kPollMs = 300;

// What this process knows of its own window and the table cannot hold. LocalWindows::find() hands
// out copies, so the procedure can run without the mutex held.
struct LocalWindow
{
    QString folder;
    WindowProc proc;
    // Compared with the current thread to choose between a direct and a queued call; also the one
    // thread that may destroy the window.
    QThread* thread = nullptr;
    sim::Delivery owner;
    QString windowClass; // lower case; empty for a toolkit window entered without a class
    // Upper bound for the index given to SetWindowLongPtr and GetWindowLongPtr; 0 leaves only
    // GWLP_USERDATA usable.
    int extraBytes = 0;
    // Keyed by index and filled on first use. Each index owns a whole LONG_PTR, so values at 0 and
    // 4 do not overlap. GWLP_USERDATA is kept here under its own index.
    QHash<int, LONG_PTR> extra;
};

struct Message
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Process-wide windows and classes, both guarded by the one mutex. Code that touches the maps
// directly must lock it; find() and folders() lock it themselves, so calling them with the mutex
// held would deadlock.
class LocalWindows
{
public:
    QMutex mutex;
    QHash<HWND, LocalWindow> windows;
    QHash<QString, WNDCLASSEX> classes; // by lower-case name

    static LocalWindows& instance()
    {
        // Never deleted: the reset hook keeps the pointer, and threads may still look up windows
        // while the process exits.
        static LocalWindows* s = [] {
            auto* w = new LocalWindows;
            sim::addResetHook([w] {
                QMutexLocker lock(&w->mutex);
                // Classes stay: the program registers them once per process, as on Windows.
                w->windows.clear();
            });
            return w;
        }();
        return *s;
    }

    // Copies the entry out under the lock. When the handle is unknown it returns false and leaves
    // *out as it was.
    bool find(HWND hwnd, LocalWindow* out)
    {
        QMutexLocker lock(&mutex);
        const auto it = windows.constFind(hwnd);
        if (it == windows.constEnd())
            return false;
        *out = *it;
        return true;
    }

    // The set folds windows of the same folder into one entry, so the pump looks at each folder
    // once per round.
    QSet<QString> folders()
    {
        QMutexLocker lock(&mutex);
        QSet<QString> result;
        for (const LocalWindow& w : qAsConst(windows))
            result.insert(w.folder);
        return result;
    }
};

// Calls the window's procedure on its creating thread: directly when that is this thread, else queued.
void dispatch(const Message& m)
{
    // A copy, with the mutex already released: the procedure may itself create, destroy or look up
    // windows, which takes the same mutex.
    LocalWindow w;
    if (!LocalWindows::instance().find(m.hwnd, &w))
        return;
    if (w.thread == QThread::currentThread()) {
        w.proc(m.hwnd, m.msg, m.wParam, m.lParam);
        return;
    }
    // The message is captured by value because the caller's one may be gone when the queued call
    // runs. The window is looked up again then, as it can be destroyed while the call waits.
    w.owner.post([m] {
        LocalWindow current; // destroyed meanwhile: the message is dropped
        if (LocalWindows::instance().find(m.hwnd, &current))
            current.proc(m.hwnd, m.msg, m.wParam, m.lParam);
    });
}

// A process is identified by pid and start time together, since a pid alone can be given to a new
// process later.
bool entryAlive(const QJsonObject& e)
{
    return sim::isProcessAlive(static_cast<qint64>(e.value(QStringLiteral("pid")).toDouble()),
                               static_cast<quint64>(e.value(QStringLiteral("startTime")).toDouble()));
}

// JSON numbers are doubles, which hold integers exactly up to 2^53. An entry without "hwnd" gives
// 0, the value used here for no window.
HWND entryHandle(const QJsonValue& e) { return static_cast<HWND>(e.toObject().value(QStringLiteral("hwnd")).toDouble()); }

// Drops the entries (and waiting messages) of ended processes; true when anything was dropped.
bool pruneDead(QJsonObject& doc)
{
    // Rebuilds both arrays. If 0x10010 belongs to an ended process and 0x10012 to a running one,
    // only 0x10012 stays in "windows", and messages waiting for 0x10010 go with their window.
    QJsonArray windows;
    QSet<HWND> live;
    bool dropped = false;
    for (const QJsonValue& v : doc.value(kWindows).toArray()) {
        if (entryAlive(v.toObject())) {
            windows.append(v);
            live.insert(entryHandle(v));
        } else {
            dropped = true;
        }
    }
    // With no dead window the document is left untouched, which lets FindWindow skip writing the
    // table.
    if (!dropped)
        return false;
    QJsonArray messages;
    for (const QJsonValue& m : doc.value(kMessages).toArray())
        if (live.contains(entryHandle(m)))
            messages.append(m);
    doc.insert(kWindows, windows);
    doc.insert(kMessages, messages);
    return true;
}

// Watches the machine folders holding this process's windows and hands their waiting messages on.
class MessagePump : public QObject
{
public:
    // Must be constructed on the simulation thread: the watcher and timer deliver their signals
    // there, and the end of the current thread is what deletes the pump.
    MessagePump()
    {
        connect(QThread::currentThread(), &QThread::finished, this, &QObject::deleteLater);
        // Clears the pointer when the pump goes, so a later poke() builds a new one and does not
        // call a deleted object.
        connect(this, &QObject::destroyed, [] { s_instance = nullptr; });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MessagePump::check);
        connect(&m_timer, &QTimer::timeout, this, &MessagePump::check);
        m_timer.start(kPollMs);
    }

    // Runs on the simulation thread.
    void check()
    {
        // Reached from the watcher, the timer and poke(). The folder list is fetched afresh each
        // time, so windows created since the last round are covered.
        const QSet<QString> folders = LocalWindows::instance().folders();
        for (const QString& folder : folders) {
            // A folder that could not be added is still absent from directories(), so the next
            // round tries it again.
            if (!m_watcher.directories().contains(folder))
                m_watcher.addPath(folder);
            if (fileChanged(folder))
                take(folder);
        }
    }

    // Starts the pump, or has it look at once so a new window's folder is watched from now on.
    static void poke()
    {
        // Creation and use of s_instance are both posted to the simulation thread, so the pointer
        // needs no lock even when windows are created on several threads.
        sim::Delivery::simulationThread().post([] {
            if (!s_instance)
                s_instance = new MessagePump; // lives as long as the simulation thread
            s_instance->check();
        });
    }

private:
    // Writers replace the file, so a new inode (or time) means new content.
    bool fileChanged(const QString& folder)
    {
        struct stat st{};
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kService + QLatin1String(".json"));
        // A missing file keeps the stamp {0, 0}, which is also what m_seen gives for a folder not
        // met before; a table that does not exist therefore counts as unchanged.
        QPair<quint64, qint64> stamp{0, 0};
        // Inode plus time in nanoseconds: 5 s and 20 ns become 5000000020. Two writes within one
        // second thus still differ.
        if (::stat(path.constData(), &st) == 0)
            stamp = {static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        if (m_seen.value(folder) == stamp)
            return false;
        // Stored before the file is read. A write that lands after the stat has another stamp and
        // is noticed in the next round.
        m_seen.insert(folder, stamp);
        return true;
    }

    void take(const QString& folder)
    {
        // Opened for the window's own folder, which need not be the one a store without a folder
        // argument uses.
        sim::MachineStore store(kService, folder);
        // The folder is compared as well as the handle, because each folder's table counts its
        // handles separately and the same number can occur in two of them.
        auto mine = [&](const QJsonValue& m) {
            LocalWindow w;
            return LocalWindows::instance().find(entryHandle(m), &w) && w.folder == folder;
        };
        // A plain read first: table changes that bring nothing for this process, including the
        // pump's own removals, end here without an update.
        const QJsonArray waiting = store.read().value(kMessages).toArray();
        if (std::none_of(waiting.begin(), waiting.end(), mine))
            return;
        QList<Message> taken;
        // Picks the messages again from the document given to the update, since it may have
        // changed after the read above. Messages for other owners are kept in their order.
        store.update([&](QJsonObject& doc) {
            QJsonArray rest;
            for (const QJsonValue& v : doc.value(kMessages).toArray()) {
                if (!mine(v)) {
                    rest.append(v);
                    continue;
                }
                const QJsonObject m = v.toObject();
                taken.append(Message{entryHandle(v), static_cast<UINT>(m.value(QStringLiteral("msg")).toDouble()),
                                     static_cast<WPARAM>(m.value(QStringLiteral("wParam")).toDouble()),
                                     static_cast<LPARAM>(m.value(QStringLiteral("lParam")).toDouble())});
            }
            doc.insert(kMessages, rest);
            // False when the messages seen by the read are gone by now, so nothing was changed.
            return !taken.isEmpty();
        });
        // Dispatched after the update has ended: a procedure may send messages or create windows,
        // which starts a table update of its own.
        for (const Message& m : qAsConst(taken))
            dispatch(m);
    }

    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    // Last stamp handled, by folder.
    QHash<QString, QPair<quint64, qint64>> m_seen;
    static MessagePump* s_instance; // touched on the simulation thread only
};

MessagePump* MessagePump::s_instance = nullptr;

// Sends a message to a window: at once for one of this process, through the table for another's.
// Returns the window's visibility before, or -1 when there is no such window.
int sendToWindow(HWND hwnd, const Message& m, int newVisibility)
{
    // Stays -1 unless an entry matches; 0 and 1 are then the old visibility. Callers rely on the
    // difference between "was hidden" and "not found".
    int before = -1;
    bool local = false;
    sim::MachineStore store(kService);
    const bool stored = store.update([&](QJsonObject& doc) {
        // Pruned first, so a window whose process has ended is treated as not existing and gets no
        // message.
        pruneDead(doc);
        QJsonArray windows = doc.value(kWindows).toArray();
        for (int i = 0; i < windows.size(); ++i) {
            QJsonObject e = windows.at(i).toObject();
            if (entryHandle(e) != hwnd)
                continue;
            before = e.value(QStringLiteral("visible")).toBool() ? 1 : 0;
            // newVisibility is 1 to show, 0 to hide and negative to leave the flag alone.
            if (newVisibility >= 0)
                e.insert(QStringLiteral("visible"), newVisibility == 1);
            windows.replace(i, e);
            // The pid decides the route: a window of this process is only marked here and
            // dispatched later, while another's message is queued in the same update that changes
            // its visibility.
            local = static_cast<qint64>(e.value(QStringLiteral("pid")).toDouble()) == sim::currentProcessId();
            if (!local) {
                QJsonArray messages = doc.value(kMessages).toArray();
                messages.append(QJsonObject{{QStringLiteral("hwnd"), static_cast<double>(m.hwnd)},
                                            {QStringLiteral("msg"), static_cast<double>(m.msg)},
                                            {QStringLiteral("wParam"), static_cast<double>(m.wParam)},
                                            {QStringLiteral("lParam"), static_cast<double>(m.lParam)}});
                doc.insert(kMessages, messages);
            }
            break;
        }
        doc.insert(kWindows, windows);
        // True even without a match, so that entries dropped by the pruning are written.
        return true;
    });
    // A table that could not be written is reported before "before" is considered, as a value
    // found in a failed update did not take effect.
    if (!stored) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return -1;
    }
    if (before < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // Outside the update, because the procedure may run directly and use the table itself.
    if (local)
        dispatch(m);
    return before;
}

// Sends to every top-level window of the machine: this process's at once (or queued to their thread),
// other processes' through the table.
void broadcast(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handles of this process are only collected during the update. Their procedures run after it,
    // in table order, and may change the table.
    QList<HWND> local;
    sim::MachineStore(kService).update([&](QJsonObject& doc) {
        pruneDead(doc);
        QJsonArray messages = doc.value(kMessages).toArray();
        for (const QJsonValue& v : doc.value(kWindows).toArray()) {
            const HWND hwnd = entryHandle(v);
            if (static_cast<qint64>(v.toObject().value(QStringLiteral("pid")).toDouble()) == sim::currentProcessId()) {
                local.append(hwnd);
                continue;
            }
            // All messages for other processes are added in this one update, one per window.
            messages.append(QJsonObject{{QStringLiteral("hwnd"), static_cast<double>(hwnd)},
                                        {QStringLiteral("msg"), static_cast<double>(msg)},
                                        {QStringLiteral("wParam"), static_cast<double>(wParam)},
                                        {QStringLiteral("lParam"), static_cast<double>(lParam)}});
        }
        doc.insert(kMessages, messages);
        return true;
    });
    for (HWND hwnd : qAsConst(local))
        dispatch(Message{hwnd, msg, wParam, lParam});
}

// Allocates a handle and, for a top-level window, enters it in the machine's table. 0 when the table
// cannot be written.
HWND newWindowEntry(const QString& className, const QString& windowName, quint32 style, bool inTable,
                    QString* folder)
{
    sim::MachineStore store(kService);
    // Remains 0 if the update never runs its function.
    HWND hwnd = 0;
    const bool stored = store.update([&](QJsonObject& doc) {
        pruneDead(doc);
        // Both top-level and child windows draw from this counter, so handles within a folder are
        // distinct. With no counter stored, the first window gets 0x10010 and 0x10012 is stored
        // for the next.
        hwnd = static_cast<HWND>(doc.value(QStringLiteral("nextHandle")).toDouble(kFirstHandle));
        doc.insert(QStringLiteral("nextHandle"), static_cast<double>(hwnd + 2));
        // A child window gets no entry, but the advanced counter must still be saved or the next
        // window would receive the same handle.
        if (!inTable)
            return true;
        QJsonArray windows = doc.value(kWindows).toArray();
        const qint64 pid = sim::currentProcessId();
        windows.append(QJsonObject{{QStringLiteral("hwnd"), static_cast<double>(hwnd)},
                                   {QStringLiteral("pid"), static_cast<double>(pid)},
                                   {QStringLiteral("startTime"), static_cast<double>(sim::processStartTime(pid))},
                                   {QStringLiteral("class"), className},
                                   {QStringLiteral("title"), windowName},
                                   {QStringLiteral("visible"), (style & WS_VISIBLE) != 0}});
        doc.insert(kWindows, windows);
        return true;
    });
    // Checked separately from hwnd, which may already hold a number that was not saved.
    if (!stored) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return 0;
    }
    *folder = store.folder();
    return hwnd;
}

// Takes the window out of the process first and out of the table second. Calls still queued by
// dispatch() then find no window and are dropped. The folder is the one recorded at creation,
// where the entry was written.
void removeWindow(HWND hwnd, const QString& folder)
{
    {
        LocalWindows& local = LocalWindows::instance();
        QMutexLocker lock(&local.mutex);
        local.windows.remove(hwnd);
    }
    sim::MachineStore(kService, folder).update([&](QJsonObject& doc) {
        QJsonArray windows;
        for (const QJsonValue& v : doc.value(kWindows).toArray())
            if (entryHandle(v) != hwnd)
                windows.append(v);
        // Waiting messages are removed together with the entry; without a window nobody would take
        // them out.
        QJsonArray messages;
        for (const QJsonValue& v : doc.value(kMessages).toArray())
            if (entryHandle(v) != hwnd)
                messages.append(v);
        doc.insert(kWindows, windows);
        doc.insert(kMessages, messages);
        return true;
    });
}

} // namespace

HWND CreateWindowEx(quint32 exStyle, const QString& className, const QString& windowName, quint32 style,
                    WindowProc windowProc)
{
    // This overload serves a caller that brings its own procedure: no class is looked up and no
    // creation messages are sent.
    Q_UNUSED(exStyle);
    if (const Status failure = sim::enterCall("CreateWindowEx", {className, windowName})) {
        SetLastError(failure);
        return 0;
    }
    QString folder;
    const HWND hwnd = newWindowEntry(className, windowName, style, true, &folder);
    if (!hwnd)
        return 0;
    {
        LocalWindows& local = LocalWindows::instance();
        QMutexLocker lock(&local.mutex);
        // The empty class name marks the window as one without a class, which makes DestroyWindow
        // skip WM_DESTROY and WM_NCDESTROY and keeps it from blocking UnregisterClass. The calling
        // thread becomes the owner that receives messages.
        local.windows.insert(hwnd, LocalWindow{folder, std::move(windowProc), QThread::currentThread(),
                                               sim::Delivery::currentThread(), QString(), 0, {}});
    }
    MessagePump::poke();
    return hwnd;
}

ATOM RegisterClassEx(const WNDCLASSEX& windowClass)
{
    if (const Status failure = sim::enterCall("RegisterClassEx", {windowClass.lpszClassName})) {
        SetLastError(failure);
        return 0;
    }
    // Checked before the class is stored, so CreateWindowEx can call the procedure of any
    // registered class without testing it for null.
    if (windowClass.lpszClassName.isEmpty() || !windowClass.lpfnWndProc || windowClass.cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LocalWindows& local = LocalWindows::instance();
    QMutexLocker lock(&local.mutex);
    // Class names are matched without regard to case, so "Main" and "MAIN" are the same class and
    // the second registration fails.
    const QString key = windowClass.lpszClassName.toLower();
    if (local.classes.contains(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    local.classes.insert(key, windowClass);
    // The size already includes the new class: the first one registered gives 0xC001. Zero is left
    // to mean failure.
    return static_cast<ATOM>(0xC000 + local.classes.size());
}

bool UnregisterClass(const QString& className, HINSTANCE instance)
{
    Q_UNUSED(instance);
    if (const Status failure = sim::enterCall("UnregisterClass", {className})) {
        SetLastError(failure);
        return false;
    }
    LocalWindows& local = LocalWindows::instance();
    QMutexLocker lock(&local.mutex);
    const QString key = className.toLower();
    if (!local.classes.contains(key)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // A class stays registered while a window of this process uses it. Windows without a class
    // have an empty name and cannot match, as an empty name is refused at registration.
    for (const LocalWindow& w : qAsConst(local.windows))
        if (w.windowClass == key) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
    local.classes.remove(key);
    return true;
}

HWND CreateWindowEx(quint32 exStyle, const QString& className, const QString& windowName, quint32 style,
                    HWND parent, HINSTANCE instance, void* param)
{
    Q_UNUSED(exStyle);
    if (const Status failure = sim::enterCall("CreateWindowEx", {className, windowName})) {
        SetLastError(failure);
        return 0;
    }
    LocalWindows& local = LocalWindows::instance();
    // Copied under the lock and used after it, so the procedure called below can register classes
    // or create windows.
    WNDCLASSEX cls;
    {
        QMutexLocker lock(&local.mutex);
        const auto it = local.classes.constFind(className.toLower());
        if (it == local.classes.constEnd()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return 0;
        }
        cls = *it;
    }
    // A window with a parent is known to this process only: it is not entered in the table, so
    // FindWindow and broadcasts do not see it.
    const bool topLevel = parent == 0;
    QString folder;
    const HWND hwnd = newWindowEntry(className, windowName, style, topLevel, &folder);
    if (!hwnd)
        return 0;
    {
        QMutexLocker lock(&local.mutex);
        // Inserted before the first message, because a procedure commonly stores its object with
        // SetWindowLongPtr during WM_NCCREATE, which needs the handle to be known.
        local.windows.insert(hwnd, LocalWindow{folder, cls.lpfnWndProc, QThread::currentThread(),
                                               sim::Delivery::currentThread(), className.toLower(),
                                               cls.cbWndExtra, {}});
    }
    // Lives on this stack frame; the procedure may read it through lParam only during WM_NCCREATE
    // and WM_CREATE, not keep the pointer.
    CREATESTRUCT cs{param, instance, parent, className, windowName};
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. A
    // procedure that passes both to DefWindowProc returns 1 and 0 and so succeeds.
    bool created = cls.lpfnWndProc(hwnd, WM_NCCREATE, 0, csParam) != 0;
    if (created) {
        cls.lpfnWndProc(hwnd, WM_NCCALCSIZE, 0, 0);
        created = cls.lpfnWndProc(hwnd, WM_CREATE, 0, csParam) != -1;
    }
    if (!created) {
        // Sent while the window is still registered, so the procedure can fetch its object from
        // the extra memory and free it. Removal follows.
        cls.lpfnWndProc(hwnd, WM_NCDESTROY, 0, 0);
        removeWindow(hwnd, folder);
        SetLastError(ERROR_CANCELLED);
        return 0;
    }
    // Messages arrive through the table only for windows entered there, so a child window needs no
    // watching.
    if (topLevel)
        MessagePump::poke();
    return hwnd;
}

namespace {

// The extra-memory slot of a window of this process, or null (last error set).
LONG_PTR* extraSlot(LocalWindows& local, HWND hwnd, int index)
{
    // The caller must hold local.mutex, and keep it while using the returned pointer, since it
    // points into the map.
    auto it = local.windows.find(hwnd);
    if (it == local.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // GWLP_USERDATA is allowed for each window and bypasses the range test. With extraBytes 8, the
    // indexes 0 to 7 pass and 8 is refused.
    if (index != GWLP_USERDATA && (index < 0 || index >= it->extraBytes)) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    // Creates the slot with 0 when it is first used, so reading a value never set gives 0.
    return &it->extra[index];
}

} // namespace

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    LocalWindows& local = LocalWindows::instance();
    QMutexLocker lock(&local.mutex);
    LONG_PTR* slot = extraSlot(local, hwnd, index);
    if (!slot)
        return 0;
    const LONG_PTR previous = *slot;
    *slot = value;
    // Zero can be a real previous value as well as a failure, so success clears the last error to
    // let the caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    LocalWindows& local = LocalWindows::instance();
    QMutexLocker lock(&local.mutex);
    LONG_PTR* slot = extraSlot(local, hwnd, index);
    if (!slot)
        return 0;
    // As in SetWindowLongPtr, needed to tell a stored 0 from a failed call.
    SetLastError(ERROR_SUCCESS);
    return *slot;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Q_UNUSED(hwnd);
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    // Must not be 0 for WM_NCCREATE, or each window relying on the default handling would be
    // refused at creation.
    return message == WM_NCCREATE ? 1 : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const Status failure = sim::enterCall("SendMessage", {QString::number(hwnd, 16), QString::number(message, 16)})) {
        SetLastError(failure);
        return 0;
    }
    if (hwnd == HWND_BROADCAST) {
        broadcast(message, wParam, lParam);
        return 0;
    }
    LocalWindow w;
    // Looked up locally before the table is used, which also reaches child windows, as they have
    // no table entry.
    if (LocalWindows::instance().find(hwnd, &w)) {
        // The procedure's result is returned only on its own thread. For another thread the
        // message is queued and 0 comes back without waiting for it.
        if (w.thread == QThread::currentThread())
            return w.proc(hwnd, message, wParam, lParam);
        dispatch(Message{hwnd, message, wParam, lParam});
        return 0;
    }
    // The result is dropped, but an unknown handle or an unwritable table has set the last error
    // by now. The -1 leaves the visibility as it is.
    sendToWindow(hwnd, Message{hwnd, message, wParam, lParam}, -1);
    return 0;
}

bool DestroyWindow(HWND hwnd)
{
    if (const Status failure = sim::enterCall("DestroyWindow", {QString::number(hwnd, 16)})) {
        SetLastError(failure);
        return false;
    }
    LocalWindow w;
    LocalWindows& local = LocalWindows::instance();
    if (!local.find(hwnd, &w)) {
        // Another process's window, or none at all.
        const QList<sim::WindowEntry> table = sim::windowTable();
        // Separates a window that exists elsewhere, which gives access denied, from a handle
        // nobody has.
        const bool known = std::any_of(table.begin(), table.end(), [&](const sim::WindowEntry& e) { return e.hwnd == hwnd; });
        SetLastError(known ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Only the creating thread may destroy a window, which also means the messages below can be
    // sent by direct calls.
    if (w.thread != QThread::currentThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!w.windowClass.isEmpty()) {
        // Both are sent before removeWindow(), so the procedure can still use the handle and read
        // its extra memory. WM_NCDESTROY is the last message sent to it.
        w.proc(hwnd, WM_DESTROY, 0, 0);
        w.proc(hwnd, WM_NCDESTROY, 0, 0);
    }
    removeWindow(hwnd, w.folder);
    return true;
}

HWND FindWindow(const QString& className, const QString& windowName)
{
    if (const Status failure = sim::enterCall("FindWindow", {className, windowName})) {
        SetLastError(failure);
        return 0;
    }
    sim::MachineStore store(kService);
    QJsonObject doc = store.read();
    // Works on the copy just read and writes only when it held ended processes. The update prunes
    // again, on the document as it is by then.
    if (pruneDead(doc))
        store.update([](QJsonObject& d) { return pruneDead(d); });
    const QJsonArray windows = doc.value(kWindows).toArray();
    // From the end of the table, so the window created last wins when several match.
    for (int i = windows.size() - 1; i >= 0; --i) {
        const QJsonObject e = windows.at(i).toObject();
        // An empty class name or title matches any window; with both empty the newest entry is
        // returned.
        if (!className.isEmpty()
            && e.value(QStringLiteral("class")).toString().compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!windowName.isEmpty()
            && e.value(QStringLiteral("title")).toString().compare(windowName, Qt::CaseInsensitive) != 0)
            continue;
        return entryHandle(e);
    }
    // Finding nothing is not an error: 0 with ERROR_SUCCESS means no match, while a failed call
    // leaves another code.
    SetLastError(ERROR_SUCCESS);
    return 0;
}

bool ShowWindow(HWND hwnd, int command)
{
    if (const Status failure = sim::enterCall("ShowWindow", {QString::number(hwnd, 16), QString::number(command)})) {
        SetLastError(failure);
        return false;
    }
    const bool show = command != SW_HIDE;
    // True only if the window was visible before, as in Windows. False covers both a hidden window
    // and a failure, which only the last error separates. WM_SHOWWINDOW is sent even when the
    // visibility does not change.
    return sendToWindow(hwnd, Message{hwnd, WM_SHOWWINDOW, show ? 1u : 0u, 0}, show ? 1 : 0) == 1;
}

bool SetForegroundWindow(HWND hwnd)
{
    if (const Status failure = sim::enterCall("SetForegroundWindow", {QString::number(hwnd, 16)})) {
        SetLastError(failure);
        return false;
    }
    // Zero is a success here, since a hidden window was found too; only -1 is a failure. The
    // visibility is not touched.
    return sendToWindow(hwnd, Message{hwnd, WM_ACTIVATE, WA_ACTIVE, 0}, -1) >= 0;
}

namespace sim {

void broadcastSystemMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only logged, not passed through enterCall(), so there is no status to act on before the
    // broadcast.
    logCall("broadcastSystemMessage", {QString::number(message, 16), QString::number(wParam)});
    broadcast(message, wParam, lParam);
}

QList<WindowEntry> windowTable()
{
    QJsonObject doc = MachineStore(kService).read();
    // Prunes only this copy: callers see no ended processes, and the file stays as it is.
    pruneDead(doc);
    QList<WindowEntry> result;
    for (const QJsonValue& v : doc.value(kWindows).toArray()) {
        const QJsonObject e = v.toObject();
        result.append(WindowEntry{entryHandle(e), static_cast<qint64>(e.value(QStringLiteral("pid")).toDouble()),
                                  e.value(QStringLiteral("class")).toString(),
                                  e.value(QStringLiteral("title")).toString(),
                                  e.value(QStringLiteral("visible")).toBool()});
    }
    return result;
}

} // namespace sim
} // namespace winapi

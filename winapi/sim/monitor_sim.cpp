/*
 * Gives toolkit windows the behaviour of Windows windows, with styles and frames worked out from
 * their flags. Most calls look a handle up with Tracked::find(), which can start tracking a
 * window; the Tracked object then filters that window's events and passes them as messages to its
 * current procedure. DPI values and a test's layout sit in one shared Monitors object, and the
 * functions that set them call notifyDpiChange() so that tracked windows compare their DPI again.
 * An untracked window gets no messages.
 */
#include "winapi/kernel.h"
#include "winapi/window.h"
#include "winapi/sim/control.h"
#include "winapi/sim/dpi_internal.h"
#include "winapi/sim/simcore.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

// Toolkit windows as Windows windows: procedures, styles, frames, monitors and DPI messages.
// Everything here runs on the GUI thread, as the window manager's calls do for the windows of a thread.

namespace winapi {

namespace {

// Handles are this base plus the monitor's position in currentMonitors(), so the second monitor is
// 0x30002 and 0 stays free for no monitor.
constexpr HMONITOR kFirstMonitor = 0x30001;
constexpr HDC kScreenDc = 0x40001;

struct Monitors
{
    UINT systemDpi = USER_DEFAULT_SCREEN_DPI;
    QHash<int, UINT> screenDpi;       // by toolkit screen index
    QList<sim::SimMonitor> layout;   // a test's layout; empty: one monitor per toolkit screen
};

// Created on first use together with its reset hook. The hook assigns defaults to the same object,
// so references handed out earlier stay valid.
Monitors& monitors()
{
    static Monitors* s = [] {
        auto* m = new Monitors;
        sim::addResetHook([m] { *m = Monitors{}; });
        return m;
    }();
    return *s;
}

// The frame table: thickness of each side at 96 DPI for a set of styles.
struct Frame
{
    int border = 0;  // left, right and bottom
    int caption = 0; // added above the top border
};

// The first matching style decides the border. WS_CAPTION covers more than one bit, WS_BORDER
// among them, hence the comparison with the whole mask: WS_BORDER alone gives no caption.
Frame frameFor(quint32 style, quint32 exStyle)
{
    Frame f;
    if (style & WS_THICKFRAME)
        f.border = 8;
    else if ((style & WS_CAPTION) == WS_CAPTION || (exStyle & WS_EX_DLGMODALFRAME))
        f.border = 3;
    else if (style & WS_BORDER)
        f.border = 1;
    if ((style & WS_CAPTION) == WS_CAPTION)
        f.caption = (exStyle & WS_EX_TOOLWINDOW) ? 17 : 23;
    return f;
}

// Grows a client rectangle to the outer one. Border and caption are rounded separately: a sizable
// window with a caption at 144 DPI gets a border of 12 and a caption of 34.5, rounded to 35, so
// the top moves up by 47.
RECT adjusted(RECT r, quint32 style, quint32 exStyle, UINT dpi)
{
    const Frame f = frameFor(style, exStyle);
    auto scaled = [dpi](int v) { return static_cast<int>(std::lround(v * double(dpi) / USER_DEFAULT_SCREEN_DPI)); };
    const int border = scaled(f.border);
    r.left -= border;
    r.right += border;
    r.bottom += border;
    r.top -= border + scaled(f.caption);
    return r;
}

QRect toQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// QRect::right() and bottom() name the last pixel inside, one less than RECT's edges, so the edges
// come from the size.
RECT toRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QList<sim::SimMonitor> currentMonitors()
{
    const Monitors& m = monitors();
    if (!m.layout.isEmpty())
        return m.layout;
    QList<sim::SimMonitor> result;
    if (!qGuiApp)
        return result;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        result.append(sim::SimMonitor{screens[i]->geometry(), screens[i]->availableGeometry(),
                                      m.screenDpi.value(i, m.systemDpi)});
    return result;
}

int monitorIndex(HMONITOR monitor)
{
    const int index = static_cast<int>(monitor - kFirstMonitor);
    return monitor >= kFirstMonitor && index < currentMonitors().size() ? index : -1;
}

// The monitor with the largest intersection; without one, as flags say.
HMONITOR monitorForRect(const QRect& rect, quint32 flags)
{
    const QList<sim::SimMonitor> list = currentMonitors();
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QRect common = list[i].rect.intersected(rect);
        // Rectangles that do not meet give area 0, which never wins; on a tie the earlier monitor
        // stays.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best < 0 && !list.isEmpty()) {
        if (flags == MONITOR_DEFAULTTOPRIMARY) {
            best = 0;
        } else if (flags == MONITOR_DEFAULTTONEAREST) {
            const QPoint c = rect.center();
            qint64 bestDistance = -1;
            for (int i = 0; i < list.size(); ++i) {
                const QRect& m = list[i].rect;
                // Distance from the rectangle's centre to the nearest point of the monitor,
                // compared squared. For a monitor covering x 0 to 1919 and y 0 to 1079, a centre
                // of (2000, 500) gives dx 81 and dy 0, so 6561.
                const qint64 dx = c.x() < m.left() ? m.left() - c.x() : (c.x() > m.right() ? c.x() - m.right() : 0);
                const qint64 dy = c.y() < m.top() ? m.top() - c.y() : (c.y() > m.bottom() ? c.y() - m.bottom() : 0);
                if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
                    best = i;
                    bestDistance = dx * dx + dy * dy;
                }
            }
        }
    }
    return best < 0 ? 0 : kFirstMonitor + static_cast<HMONITOR>(best);
}

UINT monitorDpi(HMONITOR monitor)
{
    const int index = monitorIndex(monitor);
    return index < 0 ? monitors().systemDpi : currentMonitors().at(index).dpi;
}

// handle() is checked first because winId() would create a native window for a QWindow that has
// none, and a lookup must not do that.
QWindow* findToolkitWindow(HWND hwnd)
{
    if (!qGuiApp || !hwnd)
        return nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* w : windows)
        if (w->handle() && w->winId() == hwnd)
            return w;
    return nullptr;
}

// The result also decides the frame size, so a change of flags or of the size limits alters what
// outerRect() returns.
quint32 styleOf(const QWindow* w)
{
    const Qt::WindowFlags flags = w->flags();
    if (flags & Qt::FramelessWindowHint)
        return WS_POPUP;
    quint32 style = WS_OVERLAPPED;
    const bool custom = flags & Qt::CustomizeWindowHint;
    if (!custom || (flags & Qt::WindowTitleHint))
        style |= WS_CAPTION;
    if (!custom || (flags & Qt::WindowSystemMenuHint))
        style |= WS_SYSMENU;
    if (!custom || (flags & Qt::WindowMinimizeButtonHint))
        style |= WS_MINIMIZEBOX;
    if (!custom || (flags & Qt::WindowMaximizeButtonHint))
        style |= WS_MAXIMIZEBOX;
    const bool fixed = (flags & Qt::MSWindowsFixedSizeDialogHint) || w->minimumSize() == w->maximumSize();
    if (!fixed)
        style |= WS_THICKFRAME;
    return style;
}

quint32 exStyleOf(const QWindow* w)
{
    // Qt::Tool shares bits with other window types, so the type is masked out and compared as a
    // whole.
    return (w->flags() & Qt::WindowType_Mask) == Qt::Tool ? WS_EX_TOOLWINDOW : 0;
}

LRESULT toolkitProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A toolkit window seen as a Windows window: its procedure and the DPI it was last told about.
class Tracked : public QObject
{
public:
    Tracked(QWindow* window, HWND hwnd) : m_window(window), m_hwnd(hwnd)
    {
        // outerRect() already needs a DPI, so the monitor is looked up with the frame at the
        // default DPI; the result then counts as known to the window.
        dpi = monitorDpi(monitorForRect(outerRect(), MONITOR_DEFAULTTONEAREST));
        window->installEventFilter(this);
        // When this signal arrives m_window is already null, so destroyNative() has to work
        // without the window.
        connect(window, &QObject::destroyed, this, [this] { destroyNative(); });
    }

    QRect outerRect() const
    {
        if (!m_window)
            return {};
        return toQRect(adjusted(toRect(m_window->geometry()), styleOf(m_window), exStyleOf(m_window), dpi));
    }

    void setOuterRect(const QRect& outer, UINT flags)
    {
        // Adjusting an empty rectangle yields the frame alone. At 96 DPI a sizable window with a
        // caption has {-8, -31, 8, 8}, so an outer 800 x 600 at (100, 100) becomes a client of 784
        // x 561 at (108, 131).
        const RECT frame = adjusted(RECT{}, styleOf(m_window), exStyleOf(m_window), dpi);
        QRect client = m_window->geometry();
        if (!(flags & SWP_NOMOVE))
            client.moveTopLeft(QPoint(outer.x() - frame.left, outer.y() - frame.top));
        if (!(flags & SWP_NOSIZE))
            client.setSize(QSize(outer.width() - (frame.right - frame.left), outer.height() - (frame.bottom - frame.top)));
        m_window->setGeometry(client);
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return proc(m_hwnd, message, wParam, lParam); }

    // Tells the window when its monitor's DPI differs from the one it knows.
    void checkDpi()
    {
        // A procedure that moves the window while handling the messages below causes new move
        // events; the flag keeps them from starting a second change.
        if (!m_window || m_inDpiChange)
            return;
        const UINT newDpi = monitorDpi(monitorForRect(outerRect(), MONITOR_DEFAULTTONEAREST));
        if (newDpi == dpi)
            return;
        m_inDpiChange = true;
        const QRect outer = outerRect();
        SIZE size;
        QRect suggested;
        // A nonzero answer means the procedure has filled in size. toolkitProc() answers 0, which
        // leads to plain scaling: 800 x 600 going from 96 to 144 DPI becomes 1200 x 900.
        if (send(WM_GETDPISCALEDSIZE, newDpi, reinterpret_cast<LPARAM>(&size)) != 0) {
            suggested = QRect(outer.topLeft(), QSize(size.cx, size.cy));
        } else {
            suggested = QRect(outer.topLeft(), QSize(int(std::lround(outer.width() * double(newDpi) / dpi)),
                                                     int(std::lround(outer.height() * double(newDpi) / dpi))));
        }
        // Set after the scaling, which divides by the old value, and before WM_DPICHANGED, so that
        // SetWindowPos() called from the handler computes with the new frame.
        dpi = newDpi;
        RECT rect = toRect(suggested);
        // The first message may have destroyed the window. Both words of wParam carry the DPI,
        // 0x00900090 for 144; moving the window to the suggested rectangle is left to the
        // procedure.
        if (m_window)
            send(WM_DPICHANGED, (WPARAM(newDpi) << 16) | newDpi, reinterpret_cast<LPARAM>(&rect));
        m_inDpiChange = false;
    }

    static QHash<HWND, WNDPROC>& destroyedProcs()
    {
        static QHash<HWND, WNDPROC> t;
        return t;
    }

    static QHash<HWND, Tracked*>& table()
    {
        static QHash<HWND, Tracked*> t;
        return t;
    }

    // With create false a handle not yet tracked gives null; with create true null means that no
    // toolkit window has it.
    static Tracked* find(HWND hwnd, bool create)
    {
        if (Tracked* t = table().value(hwnd))
            return t;
        QWindow* w = create ? findToolkitWindow(hwnd) : nullptr;
        if (!w)
            return nullptr;
        auto* t = new Tracked(w, hwnd);
        table().insert(hwnd, t);
        return t;
    }

    WNDPROC proc = toolkitProc;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    bool closeAllowed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // Cleared first so that an earlier close cannot count. If an installed procedure keeps
            // WM_CLOSE from toolkitProc(), the flag stays false and the event is swallowed.
            closeAllowed = false;
            send(WM_CLOSE, 0, 0);
            if (!closeAllowed) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::Show:
            send(WM_SHOWWINDOW, 1, 0);
            break;
        case QEvent::Hide:
            send(WM_SHOWWINDOW, 0, 0);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ScreenChangeInternal:
            checkDpi();
            break;
        case QEvent::PlatformSurface:
            // The handle ends with the platform surface even if the QWindow lives on; a later
            // surface is tracked anew when a call asks for it.
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                destroyNative();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Reached from the surface event and from the destroyed signal; the table check keeps it from
    // running again once the entry is gone.
    void destroyNative()
    {
        if (table().value(m_hwnd) != this)
            return;
        // Sent while the entry is still in the table, so the procedure can use the handle. What is
        // recorded next is the procedure left after this message, for instance one restored during
        // WM_NCDESTROY.
        send(WM_NCDESTROY, 0, 0);
        destroyedProcs().insert(m_hwnd, proc);
        table().remove(m_hwnd);
        if (m_window)
            m_window->removeEventFilter(this);
        // Deferred because eventFilter() or checkDpi() of this object may still be on the call
        // stack.
        deleteLater();
    }

    QPointer<QWindow> m_window;
    HWND m_hwnd;
    bool m_inDpiChange = false;
};

LRESULT toolkitProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        if (Tracked* t = Tracked::find(hwnd, false))
            t->closeAllowed = true;
    return 0;
}

HRESULT simGetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY)
{
    if (const Status failure = sim::enterCall("GetDpiForMonitor", {QString::number(monitor, 16)}))
        return HRESULT_FROM_WIN32(failure);
    if (monitorIndex(monitor) < 0 || !dpiX || !dpiY || dpiType < 0 || dpiType > 2)
        return E_INVALIDARG;
    *dpiX = *dpiY = monitorDpi(monitor);
    return S_OK;
}

bool simAdjustWindowRectExForDpi(RECT* rect, quint32 style, bool menu, quint32 exStyle, UINT dpi)
{
    if (const Status failure = sim::enterCall("AdjustWindowRectExForDpi", {QString::number(dpi)})) {
        SetLastError(failure);
        return false;
    }
    if (!rect || menu || dpi == 0) { // menus are not simulated
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *rect = adjusted(*rect, style, exStyle, dpi);
    return true;
}

// A nonzero status from enterCall() becomes the last error, and the caller then returns its own
// failure value.
bool failed(const char* name, std::initializer_list<QString> args)
{
    if (const Status failure = sim::enterCall(name, args)) {
        SetLastError(failure);
        return true;
    }
    return false;
}

} // namespace

qintptr GetWindowLongW(HWND hwnd, int index)
{
    if (failed("GetWindowLongW", {QString::number(hwnd, 16), QString::number(index)}))
        return 0;
    // Only the procedure needs a Tracked, so asking for a style does not start tracking. For
    // GWL_WNDPROC t is set whenever w is found.
    Tracked* t = Tracked::find(hwnd, index == GWL_WNDPROC);
    QWindow* w = findToolkitWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<qintptr>(t->proc);
    case GWL_STYLE:
        return static_cast<qintptr>(styleOf(w) | (w->isVisible() ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
        return static_cast<qintptr>(exStyleOf(w));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

qintptr SetWindowLongW(HWND hwnd, int index, qintptr value)
{
    if (failed("SetWindowLongW", {QString::number(hwnd, 16), QString::number(index)}))
        return 0;
    if (index != GWL_WNDPROC || !value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Tracked* t = Tracked::find(hwnd, true);
    if (!t) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The caller needs the old procedure to pass messages on through CallWindowProcW(); without
    // that WM_CLOSE does not reach toolkitProc().
    const WNDPROC previous = t->proc;
    t->proc = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<qintptr>(previous);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The position and size describe the outer frame. The second handle is ignored, and of the flags
// only SWP_NOMOVE and SWP_NOSIZE count.
bool SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (failed("SetWindowPos", {QString::number(hwnd, 16), QString::number(x), QString::number(y),
                                QString::number(cx), QString::number(cy)}))
        return false;
    Tracked* t = Tracked::find(hwnd, true);
    if (!t) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    t->setOuterRect(QRect(x, y, cx, cy), flags);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect)
{
    if (failed("GetWindowRect", {QString::number(hwnd, 16)}))
        return false;
    Tracked* t = Tracked::find(hwnd, true);
    if (!t || !rect) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *rect = toRect(t->outerRect());
    return true;
}

HMONITOR MonitorFromWindow(HWND hwnd, quint32 flags)
{
    if (failed("MonitorFromWindow", {QString::number(hwnd, 16), QString::number(flags)}))
        return 0;
    Tracked* t = Tracked::find(hwnd, true);
    if (!t) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return monitorForRect(t->outerRect(), flags);
}

HMONITOR MonitorFromRect(const RECT& rect, quint32 flags)
{
    if (failed("MonitorFromRect", {QString::number(rect.left), QString::number(rect.top),
                                   QString::number(rect.right), QString::number(rect.bottom)}))
        return 0;
    return monitorForRect(toQRect(rect), flags);
}

HDC GetDC(HWND hwnd)
{
    if (failed("GetDC", {QString::number(hwnd, 16)}))
        return 0;
    if (hwnd) { // window device contexts are not simulated
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return kScreenDc;
}

// Both axes report the system DPI, whatever the monitors have; other indexes give 0.
int GetDeviceCaps(HDC hdc, int index)
{
    if (hdc != kScreenDc)
        return 0;
    return index == LOGPIXELSX || index == LOGPIXELSY ? static_cast<int>(monitors().systemDpi) : 0;
}

int ReleaseDC(HWND, HDC hdc)
{
    return hdc == kScreenDc ? 1 : 0;
}

// Uses the system DPI, so the frame can differ from the one GetWindowRect() counts on another
// monitor.
bool AdjustWindowRectEx(RECT* rect, quint32 style, bool menu, quint32 exStyle)
{
    if (failed("AdjustWindowRectEx", {QString::number(style, 16), QString::number(exStyle, 16)}))
        return false;
    if (!rect || menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *rect = adjusted(*rect, style, exStyle, monitors().systemDpi);
    return true;
}

namespace sim {

QList<SystemExport> dpiExports()
{
    return {{QStringLiteral("shcore.dll"), "GetDpiForMonitor", reinterpret_cast<void*>(&simGetDpiForMonitor), 6, 3, 0},
            {QStringLiteral("user32.dll"), "AdjustWindowRectExForDpi",
             reinterpret_cast<void*>(&simAdjustWindowRectExForDpi), 10, 0, 14393}};
}

void setSystemDpi(UINT dpi)
{
    monitors().systemDpi = dpi;
    notifyDpiChange();
}

// Changes nothing in the list while a test's layout is set, as the layout brings its own DPI
// values.
void setMonitorDpi(int screenIndex, UINT dpi)
{
    monitors().screenDpi.insert(screenIndex, dpi);
    notifyDpiChange();
}

void setMonitorLayout(const QList<SimMonitor>& layout)
{
    monitors().layout = layout;
    notifyDpiChange();
}

qintptr windowProcAtDestruction(HWND hwnd)
{
    return reinterpret_cast<qintptr>(Tracked::destroyedProcs().value(hwnd));
}

QList<SimMonitor> monitorList()
{
    return currentMonitors();
}

void notifyDpiChange()
{
    // Walks a copy, since a procedure called by checkDpi() may start or end tracking and so change
    // the table.
    const QList<Tracked*> windows = Tracked::table().values();
    for (Tracked* t : windows)
        t->checkDpi();
}

} // namespace sim
} // namespace winapi

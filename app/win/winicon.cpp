/*
 * Loads an icon from a module or a file, owns the handle and converts it to a pixmap. Both
 * constructors throw on failure, so a finished object holds a loaded icon.
 */
#include "win/winicon.h"

#include "core/error.h"

WinIcon::WinIcon(winapi::HMODULE module, const WinResourceName& name, const QSize& size, const QString& nameForMessages)
{
    m_icon = winapi::LoadImage(module, name.resourceNamePtr(), winapi::IMAGE_ICON, size.width(), size.height(),
                               winapi::LR_DEFAULTCOLOR);
    if (!m_icon) {
        // The error is built before logging, since writing the log may change the thread's last
        // error code.
        const SystemError error(ZV_HERE);
        qWarning() << "Can't load icon from module" << nameForMessages;
        throw error;
    }
}

WinIcon::WinIcon(const QString& iconFile, const QSize& size)
{
    // LR_LOADFROMFILE makes the name a file path, so no module is given.
    m_icon = winapi::LoadImage(0, reinterpret_cast<winapi::LPCWSTR>(iconFile.utf16()), winapi::IMAGE_ICON, size.width(),
                               size.height(), winapi::LR_LOADFROMFILE);
    if (!m_icon) {
        const SystemError error(ZV_HERE);
        qWarning() << "Can't load icon file" << iconFile;
        throw error;
    }
}

WinIcon::~WinIcon()
{
    winapi::DestroyIcon(m_icon);
}

QPixmap WinIcon::toPixmap() const { return pixmapFromHICON(m_icon); }

// Only reads the icon; the handle still belongs to the caller.
QPixmap pixmapFromHICON(winapi::HICON icon)
{
    winapi::IconInfo info;
    if (!winapi::GetIconInfo(icon, &info))
        return {};
    return QPixmap::fromImage(info.color);
}

#pragma once
#include "win/winresourcename.h"
#include "winapi/resource.h"

#include <QPixmap>
#include <QSize>
#include <QString>

// An icon handle, destroyed with the object.
class WinIcon
{
public:
    // From an icon group of a module at the size; throws SystemError when it cannot be loaded.
    WinIcon(winapi::HMODULE module, const WinResourceName& name, const QSize& size, const QString& nameForMessages);
    // From an .ico file at the size; throws SystemError when it cannot be loaded.
    WinIcon(const QString& iconFile, const QSize& size);
    ~WinIcon();
    WinIcon(const WinIcon&) = delete;
    WinIcon& operator=(const WinIcon&) = delete;

    winapi::HICON handle() const { return m_icon; }

    // The icon's pixels as a pixmap (null when they cannot be read).
    QPixmap toPixmap() const;

private:
    winapi::HICON m_icon = 0;
};

// Turns an icon handle into a pixmap with its alpha channel; null when the handle is invalid.
QPixmap pixmapFromHICON(winapi::HICON icon);

#pragma once
#include <QMutex>
#include <QPixmap>
#include <QQuickImageProvider>
#include <QSize>

// "image://appicon/<path>": the icon of a Start-menu shortcut, an executable or the web-application
// host, or the system's default icon when none can be had.
class WinAppIconProvider : public QQuickImageProvider
{
public:
    WinAppIconProvider();

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Used for a dimension the request leaves open.
    static constexpr int defaultIconSize = 32;

private:
    QMutex m_defaultLock;
    QPixmap m_defaultIcon;
    QSize m_defaultIconSize;
};

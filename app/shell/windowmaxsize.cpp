#include "shell/windowmaxsize.h"

#include "shell/platformscreens.h"
#include "shell/winwindowmetrics.h"

#include <algorithm>

WindowMaxSize::WindowMaxSize(QObject* parent) : QObject(parent), m_metrics(std::make_unique<WinWindowMetrics>())
{
    connect(&m_workspace, &WorkspaceChange::workspaceChanged, this, &WindowMaxSize::updateEffectiveSize);
    connect(m_metrics.get(), &NativeWindowMetrics::displayChanged, this, &WindowMaxSize::updateEffectiveSize);
    connect(this, &WindowMaxSize::scaleByChanged, this, &WindowMaxSize::updateEffectiveSize);
}

WindowMaxSize::~WindowMaxSize() = default;

void WindowMaxSize::setWindow(QWindow* window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
    updateEffectiveSize();
}

void WindowMaxSize::setPreferredSize(QSizeF size)
{
    if (size == m_preferredSize)
        return;
    m_preferredSize = size;
    emit preferredSizeChanged();
    updateEffectiveSize();
}

void WindowMaxSize::setScaleBy(AspectRatio scaleBy)
{
    if (scaleBy == m_scaleBy)
        return;
    m_scaleBy = scaleBy;
    emit scaleByChanged();
}

void WindowMaxSize::updateEffectiveSize()
{
    // A preferred side that is not positive asks for nothing on that side.
    const QSizeF preferred(std::max(0.0, m_preferredSize.width()), std::max(0.0, m_preferredSize.height()));
    QSizeF best(0, 0);
    double bestArea = 0;
    const QList<ScreenInfo> screens = PlatformScreens::instance()->screens();
    for (const ScreenInfo& screen : screens) {
        double s = m_metrics->screenScale(screen);
        if (!(s > 0))
            s = 1.0;
        QSizeF size(screen.availableGeometry.width() / s, screen.availableGeometry.height() / s);
        if (m_window) {
            const QMarginsF m = m_metrics->frameMargins(m_window, s);
            size.rwidth() -= m.left() + m.right();
            size.rheight() -= m.top() + m.bottom();
        }
        size.setWidth(std::max(0.0, std::min(preferred.width(), size.width())));
        size.setHeight(std::max(0.0, std::min(preferred.height(), size.height())));
        const double area = size.width() * size.height();
        if (area > bestArea) {
            best = size;
            bestArea = area;
        }
    }
    // Keep the preferred aspect ratio. Following the chosen side alone could make the other side larger
    // than the screen allows, so both sides take the smaller factor; for a size that fits on the chosen
    // side this is that side's factor.
    if (m_scaleBy != DontUseAspectRatio && preferred.width() > 0 && preferred.height() > 0) {
        const double factor = std::min(best.width() / preferred.width(), best.height() / preferred.height());
        best = QSizeF(preferred.width() * factor, preferred.height() * factor);
    }
    if (best == m_effectiveSize)
        return;
    m_effectiveSize = best;
    emit effectiveSizeChanged();
}

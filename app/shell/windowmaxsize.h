/*
 * Declares an object that turns a preferred size, an optional window and a ratio mode into an
 * effective size for QML to bind to. Setters and screen or display signals lead to
 * updateEffectiveSize(), which signals only when the result differs.
 */
#pragma once
#include "shell/workspacechange.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QWindow>

#include <memory>

class NativeWindowMetrics;

// QML type: the largest logical window size, at most the preferred one, that fits the available area
// of a screen (frame included); follows screen and display changes.
class WindowMaxSize : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QSizeF preferredSize READ preferredSize WRITE setPreferredSize NOTIFY preferredSizeChanged)
    Q_PROPERTY(QSizeF effectiveSize READ effectiveSize NOTIFY effectiveSizeChanged)
    Q_PROPERTY(AspectRatio scaleBy READ scaleBy WRITE setScaleBy NOTIFY scaleByChanged)
public:
    // Width and Height currently give the same result: both keep the preferred ratio by applying
    // the smaller factor to both sides.
    enum AspectRatio { DontUseAspectRatio = -1, Width = 0, Height = 1 };
    Q_ENUM(AspectRatio)

    explicit WindowMaxSize(QObject* parent = nullptr);
    ~WindowMaxSize() override;

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    QSizeF preferredSize() const { return m_preferredSize; }
    void setPreferredSize(QSizeF size);
    QSizeF effectiveSize() const { return m_effectiveSize; }
    AspectRatio scaleBy() const { return m_scaleBy; }
    void setScaleBy(AspectRatio scaleBy);

public slots:
    void updateEffectiveSize();

signals:
    void windowChanged();
    void preferredSizeChanged();
    void effectiveSizeChanged();
    void scaleByChanged();

private:
    // Becomes null when the window is deleted; sizes are then computed without frame margins.
    QPointer<QWindow> m_window;
    QSizeF m_preferredSize{-1, -1};
    // No computed size is negative, so the first update always differs from this and emits
    // effectiveSizeChanged().
    QSizeF m_effectiveSize{-1, -1};
    AspectRatio m_scaleBy = DontUseAspectRatio;
    WorkspaceChange m_workspace;
    std::unique_ptr<NativeWindowMetrics> m_metrics;
};

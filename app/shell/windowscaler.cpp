#include "shell/windowscaler.h"

#include "shell/nativewindowscaler.h"

#include <QDebug>
#include <QQuickWindow>

WindowScaler::WindowScaler(QObject* parent) : QObject(parent) {}

WindowScaler::~WindowScaler() = default;

WindowScaler* WindowScaler::instance()
{
    static WindowScaler scaler;
    return &scaler;
}

void WindowScaler::setTargetWindow(QQuickWindow* window)
{
    if (window == m_targetWindow)
        return;
    m_targetWindow = window;
    emit targetWindowChanged();
    if (!window) {
        m_scaler.reset();
        setScale(1.0);
        return;
    }
    // The old scaler lets its window go before the new one takes this one.
    m_scaler.reset();
    m_scaler.reset(createWindowScaler(window, m_logicalSize));
    // The scaler must not outlive its window (the engine may delete the window first).
    connect(window, &QObject::destroyed, this, [this, window] {
        if (m_targetWindow == window) {
            m_targetWindow = nullptr;
            m_scaler.reset();
        }
    }, Qt::UniqueConnection);
    connect(m_scaler.get(), &NativeWindowScaler::scaleChanged, this, &WindowScaler::setScale);
    connect(m_scaler.get(), &NativeWindowScaler::closeClicked, this, &WindowScaler::closeClicked);
    setScale(m_scaler->scale());
}

void WindowScaler::setLogicalSize(QSizeF size)
{
    if (size == m_logicalSize)
        return;
    m_logicalSize = size;
    if (m_scaler)
        m_scaler->resize(size);
    emit logicalSizeChanged();
}

void WindowScaler::setScale(double scale)
{
    if (scale == m_scale)
        return;
    qInfo() << "scale changed:" << m_scale << "->" << scale;
    m_scale = scale;
    emit scaleChanged();
}

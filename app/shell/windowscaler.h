/*
 * Declares the link between a QML window and its native scaler. The window and logical size are
 * inputs; the scale is read-only for QML and changes through the private slot that the scaler's
 * signal drives.
 */
#pragma once
#include <QObject>
#include <QSizeF>

#include <memory>

class NativeWindowScaler;
class QQuickWindow;

// QML singleton: the main window binds itself and its logical size here; the scale follows the monitor.
class WindowScaler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickWindow* targetWindow READ targetWindow WRITE setTargetWindow NOTIFY targetWindowChanged)
    Q_PROPERTY(QSizeF logicalSize READ logicalSize WRITE setLogicalSize NOTIFY logicalSizeChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
public:
    explicit WindowScaler(QObject* parent = nullptr);
    ~WindowScaler() override;

    static WindowScaler* instance();

    QQuickWindow* targetWindow() const { return m_targetWindow; }
    void setTargetWindow(QQuickWindow* window);
    QSizeF logicalSize() const { return m_logicalSize; }
    void setLogicalSize(QSizeF size);
    double scale() const { return m_scale; }

signals:
    void targetWindowChanged();
    void logicalSizeChanged();
    void scaleChanged();
    void closeClicked();

private slots:
    void setScale(double scale);

private:
    // Not owned. The handler for the window's destroyed signal sets it to null.
    QQuickWindow* m_targetWindow = nullptr;
    // The size a scaler starts with if the window is bound before its logical size.
    QSizeF m_logicalSize{200, 200};
    double m_scale = 1.0;
    std::unique_ptr<NativeWindowScaler> m_scaler;
};

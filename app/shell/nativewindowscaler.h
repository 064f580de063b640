#pragma once
#include <QObject>
#include <QSizeF>

class QWindow;

// Sizes one window: its physical size is the logical size times the scale of its monitor.
class NativeWindowScaler : public QObject
{
    Q_OBJECT
public:
    NativeWindowScaler(QWindow* window, QSizeF logicalSize);

    virtual double scale();
    virtual void resize(QSizeF logicalSize);

signals:
    void scaleChanged(double scale);
    void closeClicked();

protected:
    QWindow* window() const { return m_window; }
    // Resizes the window to the size rounded to whole pixels.
    void resizeWindow(QSizeF size);

private:
    QWindow* m_window;
};

// The platform's scaler for the window, owned by the caller.
NativeWindowScaler* createWindowScaler(QWindow* window, QSizeF logicalSize);

#pragma once
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;

// The icon in the notification area: status dot, context menu, balloons. It only emits signals; the main
// window decides what they do.
class SystemTray : public QObject
{
    Q_OBJECT
public:
    enum MessageType { Info = 0, Warning = 1, Error = 2 };
    Q_ENUM(MessageType)

    static constexpr const char* iconPath = ":/zentrava-vpn.ico";
    static constexpr int balloonMs = 5000;

    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    // Created on first use, kept until the application object goes; needs a QApplication.
    static SystemTray* instance();

    QSystemTrayIcon* trayIcon() const { return m_icon; }
    QMenu* menu() { return &m_menu; }

    // The status icon for a connection status: the program icon with a 10 % border and the status dot.
    static QImage statusImage(const QImage& icon, int status);

public slots:
    void changeText(int reason);
    void changeTextConnect();
    void updateIcon();
    void showMessage(const QString& msg);
    void showMessage(const QString& msg, SystemTray::MessageType msgType);

signals:
    void signalIconActivated();
    void signalShow();
    void signalQuit();
    void signalSettings();
    void signalConnect();
    void doubleClicked();
    void messageClicked();

private slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon* m_icon;
    QMenu m_menu;
    QAction* m_connectAction; // no parent: deleted with the object
    QAction* m_settingsAction;
    QAction* m_showAction;
    QAction* m_exitAction;
};

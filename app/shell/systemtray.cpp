#include "shell/systemtray.h"

#include "connection/connectioncontroller.h"
#include "core/appcontext.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

SystemTray::SystemTray(QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_connectAction(new QAction(tr("Connect"))),
      m_settingsAction(new QAction(tr("Settings"), this)), m_showAction(new QAction(this)),
      m_exitAction(new QAction(tr("Exit"), this))
{
    connect(m_showAction, &QAction::triggered, this, &SystemTray::signalShow);
    connect(m_exitAction, &QAction::triggered, this, &SystemTray::signalQuit);
    connect(m_settingsAction, &QAction::triggered, this, &SystemTray::signalSettings);
    connect(m_connectAction, &QAction::triggered, this, &SystemTray::signalConnect);

    m_menu.addAction(m_connectAction);
    m_menu.addAction(m_settingsAction);
    m_menu.addSeparator();
    m_menu.addAction(m_showAction);
    m_menu.addAction(m_exitAction);
    m_icon->setContextMenu(&m_menu);
    // An icon from the first moment: an entry without one would be an empty slot in the tray.
    updateIcon();
    m_icon->setVisible(true);
    m_icon->setToolTip(QCoreApplication::applicationName());

    connect(m_icon, &QSystemTrayIcon::activated, this, &SystemTray::iconActivated);
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &SystemTray::messageClicked);
}

SystemTray::~SystemTray()
{
    // The icon is a child object and is destroyed after the member m_menu, so it must let go of
    // the menu first.
    m_icon->setContextMenu(nullptr);
    // Created without a parent, unlike the other actions, and a menu does not own the actions
    // added to it.
    delete m_connectAction;
}

namespace {

SystemTray* s_tray = nullptr;

void deleteTray()
{
    delete s_tray;
    // Keeps instance() from returning the deleted tray.
    s_tray = nullptr;
}

} // namespace

SystemTray* SystemTray::instance()
{
    // Its menu is a widget, which must go before the application does: the application's own
    // clean-up deletes it.
    if (!s_tray) {
        s_tray = new SystemTray;
        qAddPostRoutine(deleteTray);
    }
    return s_tray;
}

// The constructor creates this action without a text, and it is set here alone. The action emits
// signalShow under either text.
void SystemTray::changeText(int reason)
{
    m_showAction->setText(reason == 0 ? tr("Show") : tr("Hide"));
}

// Draws the icon on a canvas a fifth larger, with the status dot at the lower right. A 32 x 32
// icon gives a 38 x 38 canvas with the icon at 3, 3 and a dot of 16 x 16 at 22, 22, which ends
// exactly at the canvas edge.
QImage SystemTray::statusImage(const QImage& icon, int status)
{
    const int w = icon.width();
    const int h = icon.height();
    QImage canvas(int(w * 1.2), int(h * 1.2), QImage::Format_ARGB32);
    // The pixels of a new image are undefined, and the margin around the icon must be transparent.
    canvas.fill(QColor(0, 0, 0, 0));
    QPainter painter(&canvas);
    painter.drawImage(int(w * 0.1), int(h * 0.1), icon);
    const QColor orange(250, 162, 30);
    switch (status) {
    case ConnectionController::Disconnected:
        painter.setBrush(QBrush(Qt::red));
        break;
    case ConnectionController::Connecting:
    case ConnectionController::Reconnecting:
        painter.setBrush(QBrush(orange));
        break;
    case ConnectionController::Connected:
        painter.setBrush(QBrush(Qt::green));
        break;
    default:
        // Another status keeps the painter's initial empty brush, so the dot is just an outline.
        break;
    }
    painter.drawEllipse(int(w * 0.7), int(h * 0.7), int(w * 0.5), int(h * 0.5));
    painter.end();
    return canvas;
}

void SystemTray::changeTextConnect()
{
    const AppContext* core = AppContext::instance();
    const int status = core && core->connectContr() ? int(core->connectContr()->status())
                                                    : int(ConnectionController::Disconnected);
    QImage icon(QString::fromLatin1(iconPath));
    if (icon.isNull()) {
        // The dot alone still shows the status.
        qCritical() << "Unable to load the tray icon" << iconPath;
        icon = QImage(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(0, 0, 0, 0));
    }
    m_icon->setIcon(QIcon(QPixmap::fromImage(statusImage(icon, status))));
    m_connectAction->setText(status == ConnectionController::Disconnected ? tr("Connect") : tr("Disconnect"));
}

void SystemTray::updateIcon()
{
    changeTextConnect();
}

void SystemTray::showMessage(const QString& msg)
{
    m_icon->showMessage(QStringLiteral("Quorvex VPN"), msg, QSystemTrayIcon::Information, balloonMs);
}

void SystemTray::showMessage(const QString& msg, SystemTray::MessageType)
{
    showMessage(msg);
}

void SystemTray::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as a middle click or the request for the context menu, emit nothing
    // here.
    if (reason == QSystemTrayIcon::DoubleClick)
        emit doubleClicked();
    else if (reason == QSystemTrayIcon::Trigger)
        emit signalIconActivated();
}

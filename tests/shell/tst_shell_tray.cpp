/*
 * Runs the application's tray icon inside a real tray host and checks the menu, its translation,
 * the status dot, clicks and a picture of the result. The host, the work directory and the core
 * are set up once for all tests, and most tests use the shared SystemTray instance. Menu and icon
 * follow the status of the connection controller, so a test that changes the status or the
 * language puts it back before it ends. Clicks go to the widget that the toolkit embeds in the
 * host, while menu entries are triggered directly.
 */
#include "core/settingscipher.h"
#include "shell/systemtray.h"
#include "loopbackservice.h"
#include "recordingcore.h"
#include "testenv.h"
#include "uicontrollers.h"
#include "waituntil.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The tray icon against a real tray host (trayer) on the test's display.
class TestShellTray : public QObject
{
    Q_OBJECT

    QProcess m_trayHost;
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<zvtest::RecordingCore> m_core;

    // Separators become "---", so one comparison covers the texts, their order and the grouping.
    static QStringList menuTexts(QMenu* menu)
    {
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return texts;
    }

    // The toolkit's embedded tray widget, the one the tray host shows.
    static QWidget* trayWidget()
    {
        // The widget's class is private to Qt and cannot be named in a cast, so it is looked up by
        // class name. The result is null as long as no such widget exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys")
                return w;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SettingsCipher::initCrypto());
        m_trayHost.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                    "--height", "32", "--SetDockType", "false", "--SetPartialStrut", "false",
                                    "--transparent", "false", "--tint", "0x404040"});
        QVERIFY2(m_trayHost.waitForStarted(5000), "trayer is missing; run scripts/setup");
        // A started process is not yet a ready tray: the host still has to announce itself on the
        // display. Waiting here means that the core finds a tray when it creates the icon.
        QVERIFY(zvtest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        zvtest::keepServiceOnLoopback();
        m_core = std::make_unique<zvtest::RecordingCore>();
        m_core->init(); // draws the first icon and follows the connection status
    }

    void cleanupTestCase()
    {
        m_core.reset();
        m_trayHost.terminate();
        // terminate() only asks the process to end. Without the wait, QProcess could be destroyed
        // while the host is still running.
        m_trayHost.waitForFinished(5000);
        m_dir.reset();
    }

    void embeddedWithIcon()
    {
        SystemTray* tray = SystemTray::instance();
        QVERIFY(tray->trayIcon()->isVisible());
        QVERIFY(!tray->trayIcon()->icon().isNull());
        // The icon counts as visible before the host has taken it in, so embedding is waited for
        // separately. The widget is looked up anew at each poll because it may not exist at first.
        QVERIFY(zvtest::waitUntil([] { return trayWidget() && trayWidget()->isVisible(); }, 10000));
        QVERIFY(zvtest::waitUntil([&] { return tray->trayIcon()->geometry().isValid(); }, 10000));
        QCOMPARE(tray->trayIcon()->toolTip(), QCoreApplication::applicationName());
    }

    void menuFollowsStatus()
    {
        SystemTray* tray = SystemTray::instance();
        // The argument says whether the main window is shown: 0 offers "Show", 1 offers "Hide".
        // The first entry depends on the connection status instead.
        tray->changeText(0);
        QCOMPARE(menuTexts(tray->menu()), (QStringList{"Connect", "Settings", "---", "Show", "Exit"}));
        tray->changeText(1);
        // "Disconnect" is offered while still connecting, so that an attempt can be broken off.
        m_core->connectContr()->setStatus(ConnectionController::Connecting);
        QCOMPARE(menuTexts(tray->menu()), (QStringList{"Disconnect", "Settings", "---", "Hide", "Exit"}));
        m_core->connectContr()->setStatus(ConnectionController::Disconnected);
        QCOMPARE(tray->menu()->actions().first()->text(), QString("Connect"));

        // The first entry sends the same signal in both states; the others theirs.
        QSignalSpy connect(tray, &SystemTray::signalConnect);
        QSignalSpy settings(tray, &SystemTray::signalSettings);
        QSignalSpy show(tray, &SystemTray::signalShow);
        QSignalSpy quit(tray, &SystemTray::signalQuit);
        // The separator is an action too and takes index 2, so "Show" is 3 and "Exit" is 4.
        const QList<QAction*> actions = tray->menu()->actions();
        actions[0]->trigger();
        actions[1]->trigger();
        actions[3]->trigger();
        actions[4]->trigger();
        QCOMPARE(connect.count(), 1);
        QCOMPARE(settings.count(), 1);
        QCOMPARE(show.count(), 1);
        QCOMPARE(quit.count(), 1);
    }

    // The texts that follow the state are looked up again each time: in Russian under a Russian locale.
    void menuInRussian()
    {
        SystemTray* tray = SystemTray::instance();
        zvtest::useTranslationFor(QLocale(QLocale::Russian, QLocale::Russia));
        tray->changeText(1);
        m_core->connectContr()->setStatus(ConnectionController::Connecting);
        // The texts are only collected here and compared at the end. A failed comparison leaves
        // the function at once, and Russian would then stay on for the tests that follow.
        const QStringList texts = menuTexts(tray->menu());
        m_core->connectContr()->setStatus(ConnectionController::Disconnected);
        tray->changeText(0);
        const QStringList disconnected = menuTexts(tray->menu());
        zvtest::useTranslationFor(QLocale(QLocale::English));
        tray->changeText(0);
        // changeText() renews the entry for the window and changeTextConnect() the one for the
        // connection. Both are needed to bring the menu back to English.
        tray->changeTextConnect();
        QCOMPARE(texts.value(0), QString::fromUtf8("Отключить"));
        QCOMPARE(texts.value(3), QString::fromUtf8("Скрыть"));
        QCOMPARE(disconnected.value(0), QString::fromUtf8("Подключить"));
        QCOMPARE(disconnected.value(3), QString::fromUtf8("Показать"));
    }

    void statusDot_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("dot");
        QTest::newRow("disconnected") << 0 << QColor(Qt::red);
        QTest::newRow("connecting") << 1 << QColor(250, 162, 30);
        QTest::newRow("connected") << 2 << QColor(Qt::green);
        QTest::newRow("reconnecting") << 3 << QColor(250, 162, 30);
        // A status outside the known ones leaves the inside of the dot fully transparent.
        QTest::newRow("unknown: no fill") << 7 << QColor(0, 0, 0, 0);
    }

    void statusDot()
    {
        QFETCH(int, status);
        QFETCH(QColor, dot);
        const QImage icon(SystemTray::iconPath);
        QVERIFY(!icon.isNull());
        const QImage image = SystemTray::statusImage(icon, status);
        // The canvas is a fifth larger than the icon, with fractions cut off: 32 pixels would give
        // 38.4 and so 38. The extra room holds the border and the part of the dot that sticks out.
        QCOMPARE(image.size(), QSize(int(icon.width() * 1.2), int(icon.height() * 1.2)));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // Inside the dot, right of the icon itself: the dot colour, or nothing without a fill.
        const QPoint inDot(int(icon.width() * 1.15), int(icon.height() * 0.95));
        QCOMPARE(image.pixelColor(inDot), dot);
        // The border around the icon stays transparent.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }

    // Without the icon file the entry still shows the status dot, and the log says what is missing.
    void missingIconIsAnError()
    {
        // The resource is taken away only while the local SystemTray is constructed, since that is
        // when the icon is loaded. It is put back right after, before any check can leave the
        // function, because other tests read the same file.
        Q_CLEANUP_RESOURCE(zentrava);
        QTest::ignoreMessage(QtCriticalMsg, "Unable to load the tray icon :/zentrava-vpn.ico");
        SystemTray tray;
        Q_INIT_RESOURCE(zentrava);
        // Not null although the file was missing, because the dot is drawn all the same.
        QVERIFY(!tray.trayIcon()->icon().isNull());
        QVERIFY(QFile::exists(SystemTray::iconPath));
    }

    void clicks()
    {
        SystemTray* tray = SystemTray::instance();
        QWidget* widget = trayWidget();
        QVERIFY(widget);
        QSignalSpy single(tray, &SystemTray::signalIconActivated);
        QSignalSpy twice(tray, &SystemTray::doubleClicked);
        // The click goes to the embedded widget and so takes the toolkit's own way to the tray's
        // signals.
        QTest::mouseClick(widget, Qt::LeftButton);
        QTRY_COMPARE(single.count(), 1);
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTRY_COMPARE(twice.count(), 1);
        // A double click begins with an ordinary press and may count as a single click too, so
        // both spies are emptied before the middle button is tried.
        single.clear();
        twice.clear();
        QTest::mouseClick(widget, Qt::MiddleButton);
        // Nothing is expected to happen, so there is no event to wait for, only time for a wrong
        // signal to arrive.
        QTest::qWait(100);
        QCOMPARE(single.count(), 0);
        QCOMPARE(twice.count(), 0);
    }

    // A picture of the tray host with the icon and the open menu, for looking at.
    void screenshot()
    {
        SystemTray* tray = SystemTray::instance();
        m_core->connectContr()->setStatus(ConnectionController::Connected);
        const QRect iconRect = tray->trayIcon()->geometry();
        QVERIFY(iconRect.isValid());
        // popup() returns at once, where exec() would block the test until the menu is closed. The
        // host sits at the top edge of the screen, so the menu opens below the icon.
        tray->menu()->popup(iconRect.bottomLeft() + QPoint(-100, 4));
        QVERIFY(QTest::qWaitForWindowExposed(tray->menu()));
        QTest::qWait(300);
        // The smallest rectangle around icon and menu, widened by 130 pixels on the left and 8 on
        // the other sides to take in some of the host.
        const QRect area = iconRect.united(tray->menu()->geometry()).adjusted(-130, -8, 8, 8);
        // Window 0 stands for the whole screen, so the picture includes the host, which belongs to
        // another process.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                        area.height());
        tray->menu()->hide();
        const QString dir = zvtest::sourceDir() + "/build";
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/tray-screenshot.png"));
        m_core->connectContr()->setStatus(ConnectionController::Disconnected);
    }
};

// QTEST_MAIN creates a QApplication here, which the menu and the tray widget need.
QTEST_MAIN(TestShellTray)
#include "tst_shell_tray.moc"

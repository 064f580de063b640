// The log page (empty, clear, copy, export) and the speed test page (captions by state, pause on
// leaving, the continue dialog) on the program's objects.
#include "catalogue/serverscontroller.h"
#include "catalogue/speedtest.h"
#include "core/appsettings.h"
#include "core/logswriter.h"
#include "uicontrollers.h"
#include "uitest.h"

#include "winapi/sim/control.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zvtest;

// Reaches the log page and the speed test page by clicking from the main window, then checks what
// their buttons do to the clipboard, to a file and to the state of the test. openPage() signs in,
// loads the window and leaves it in m_w, which the small readers for toast and button text rely
// on. The log writer and the speed test are shared instances that outlive a test, so a test sets
// the state it needs and cleanup() stops the speed test before the fixture ends. The constant sets
// the scaling attribute ahead of main(), before the application object exists.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;
}

class TstUiLogs : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    // Set by openPage() from the engine that is a local of the running test, so it may be used
    // only until that test returns.
    QQuickWindow* m_w = nullptr;

    // Opens the settings with the gear, clicks the rows in the given order and waits up to 5
    // seconds for the page. With {"rowSupport", "rowLogs"} and "Logs" that makes three clicks and
    // one wait. A step that fails ends it with false.
    bool openPage(QQmlApplicationEngine& engine, const QStringList& rows, const QString& page)
    {
        UiTestEnv::storeSignedIn("202600001234");
        m_w = openConnectPage(engine, m_fx);
        if (!m_w || !clickNamed(m_w, "gearButton"))
            return false;
        for (const QString& row : rows)
            if (!clickNamed(m_w, row))
                return false;
        return QTest::qWaitFor([&] { return findItem(m_w, page) != nullptr; }, 5000);
    }
    QString toast() { return textOf(m_w, "notifierText"); }
    // Needs a page with a bigButton on show, as the lookup result is used directly.
    QString buttonText() { return findItem(m_w, "bigButton")->property("text").toString(); }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        // Echo scripts are kept outside the fixture, so the slow answers set for the speed test
        // would otherwise carry over into the next test.
        winapi::sim::clearEchoScripts();
        Speedtest::instance()->stop();
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // An empty OpenVPN log: every action only says so. The application log is copied, exported
    // to the picked file (a path with blanks and non-ASCII letters) and cleared, each toast naming it.
    void logActions()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openPage(engine, {"rowSupport", "rowLogs"}, "Logs"));
        LogsWriter* logs = LogsWriter::instance();
        // Sets up the two logs as opposites: the OpenVPN one empty, the application one with a
        // line that can be recognised later.
        logs->clearOpenVPNLogs();
        LogsWriter::writeLog("line for the page");
        QQuickItem* page = findItem(m_w, "Logs");

        QVERIFY(clickNamed(m_w, "switchButton"));
        QCOMPARE(textOf(m_w, "headerTitle"), QString("OpenVPN Logs"));
        // The display (and its clipboard) is shared with tests running alongside: look at once.
        for (const char* button : {"clearButton", "copyButton", "exportButton"}) {
            // A marker text that has to survive the click, which shows that an empty log does not
            // overwrite what the user had copied.
            QGuiApplication::clipboard()->setText("before");
            QVERIFY(clickItem(findItem(m_w, button)));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
            QTRY_COMPARE(toast(), QString("Empty!"));
        }

        QVERIFY(clickNamed(m_w, "switchButton"));
        QTRY_COMPARE(textOf(m_w, "headerTitle"), QString("Logs"));
        QTRY_VERIFY(findItem(m_w, "logText")->property("text").toString().contains("line for the page"));
        QVERIFY(clickItem(findItem(m_w, "copyButton")));
        QVERIFY(QGuiApplication::clipboard()->text().contains("line for the page"));
        QTRY_COMPARE(toast(), QString("Application log was copied to clipboard"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf8("my logs/журнал 1.txt"));
        // filePath() just joins names and creates nothing, so the "my logs" folder has to be made
        // before the export can write into it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Handing the URL to exportTo() stands in for picking a file. The call runs directly, so
        // the file must be complete when it returns and is read without waiting.
        QMetaObject::invokeMethod(page, "exportTo", Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(path))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("line for the page"));
        QTRY_COMPARE(toast(), QString("Application log was exported to file"));

        // The date is passed in, which makes the name predictable: 4 March 2026, 05:06:07 gives
        // day, month, two-digit year and then the time, log_04_03_26_05_06_07.
        QVariant name;
        QMetaObject::invokeMethod(page, "exportName", Q_RETURN_ARG(QVariant, name),
                                  Q_ARG(QVariant, QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))));
        QCOMPARE(name.toString(), QString("log_04_03_26_05_06_07"));

        QVERIFY(clickNamed(m_w, "clearButton"));
        QTRY_COMPARE(toast(), QString("Cleared"));
        QCOMPARE(logs->savedLogs(), QString());
    }

    // A long log opens at its newest line, and its lines break between words only (no "OpenVP N").
    // New lines keep the view at the end; once the user has scrolled back they do not pull it down.
    void logWrapsAtWordsAndShowsNewest()
    {
        LogsWriter* logs = LogsWriter::instance();
        logs->clearLogs();
        for (int i = 0; i < 60; ++i)
            LogsWriter::writeLog(QStringLiteral("Build %1 OpenVPN connected to the server, tunnel interface up and routes added").arg(i));
        QQmlApplicationEngine engine;
        QVERIFY(openPage(engine, {"rowSupport", "rowLogs"}, "Logs"));
        QQuickItem* area = findItem(m_w, "logText");
        QQuickItem* view = findItem(m_w, "logView");
        QVERIFY(area && view);
        QTRY_VERIFY(area->property("text").toString().contains("Build 59 "));
        QVERIFY(view->property("contentHeight").toReal() > 3 * view->height());
        QTRY_VERIFY(view->property("atYEnd").toBool());
        savePage(m_w, "logs-newest");

        const QString text = area->property("text").toString();
        qreal lineY = -1;
        int breaks = 0;
        for (int i = 0; i < text.size(); ++i) {
            QRectF r;
            QMetaObject::invokeMethod(area, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, i));
            if (lineY >= 0 && r.y() > lineY + 1 && i > 0 && text.at(i - 1) != '\n') {
                ++breaks;
                QVERIFY2(text.at(i - 1).isSpace() || text.at(i).isSpace(),
                         qPrintable(QStringLiteral("line broken inside \"%1|%2\"").arg(text.mid(i - 8, 8), text.mid(i, 8))));
            }
            lineY = r.y();
        }
        QVERIFY(breaks > 0);  // the lines are long enough to wrap at all

        LogsWriter::writeLog("the newest line");
        QTRY_VERIFY(area->property("text").toString().endsWith("the newest line"));
        QTRY_VERIFY(view->property("atYEnd").toBool());
        // Scrolled back by the user: a new line leaves the view where it is.
        view->setProperty("contentY", 40);
        const qreal y = view->property("contentY").toReal();
        LogsWriter::writeLog("one more line");
        QTRY_VERIFY(area->property("text").toString().endsWith("one more line"));
        QTest::qWait(100);
        QCOMPARE(view->property("contentY").toReal(), y);
    }

    // The footer follows the test's state; leaving the page pauses a running test, which then
    // offers to continue; "Start again" restarts it.
    void speedtestPage()
    {
        // Slow answers keep the test running while the page is looked at.
        winapi::sim::ScriptedEcho slow;
        // The reported round trip and the real delay are separate: the answer takes 3 seconds to
        // arrive but claims 5 ms. The page must show the claimed value, hence "average - 5ms" at
        // the end.
        slow.roundTripTime = 5;
        slow.delayMs = 3000;
        winapi::sim::scriptEcho("127.0.0.1", slow);
        QQmlApplicationEngine engine;
        QVERIFY(openPage(engine, {"rowExtra", "rowSpeedtest"}, "Speedtest"));
        Speedtest* test = Speedtest::instance();
        // The ping service has to finish its own run before the test is started, so that the two
        // do not overlap.
        QTRY_VERIFY(!m_fx.core()->servContr()->pingService()->running());
        QCOMPARE(buttonText(), QString("Start test"));
        QTRY_VERIFY(findItem(m_w, "refresh_101"));
        QVERIFY(clickNamed(m_w, "bigButton"));
        QCOMPARE(test->state(), Speedtest::Running);
        QCOMPARE(buttonText(), QString("Stop test"));

        QVERIFY(clickNamed(m_w, "backArrow"));
        QCOMPARE(test->state(), Speedtest::Paused);
        QVERIFY(clickNamed(m_w, "rowSpeedtest"));
        QTRY_COMPARE(buttonText(), QString("Continue test"));
        // On a paused test the button opens the dialog instead of resuming. Its "no" starts over
        // and its "yes" continues; both lead to Running.
        QVERIFY(clickNamed(m_w, "bigButton"));
        QVERIFY(openedPopup(m_w, "continueDialog"));
        QVERIFY(clickNamed(m_w, "dialogNo"));  // Start again
        QCOMPARE(test->state(), Speedtest::Running);
        // Server 101 may still be queued or may already have been taken out to be measured, so
        // either one proves the restart.
        QVERIFY(test->isInQueue(101) || test->running());
        QVERIFY(clickNamed(m_w, "bigButton"));
        QCOMPARE(test->state(), Speedtest::Paused);
        QVERIFY(clickNamed(m_w, "bigButton"));
        QVERIFY(openedPopup(m_w, "continueDialog"));
        QVERIFY(clickNamed(m_w, "dialogYes"));  // Continue test
        QCOMPARE(test->state(), Speedtest::Running);
        // With 3 seconds per answer the usual 5 second limit of QTRY_COMPARE would leave little
        // room.
        QTRY_COMPARE_WITH_TIMEOUT(test->state(), Speedtest::Stopped, 10000);
        QCOMPARE(buttonText(), QString("Start test"));
        QTRY_VERIFY(textOf(m_w, "speedtestPing_101").startsWith("average - 5ms"));
    }
};

QTEST_MAIN(TstUiLogs)
#include "tst_ui_logs.moc"

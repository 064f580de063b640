// "Run at startup" on the Autostart page, clicked as a user would, against the Task Scheduler stand-in.
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"
#include "winapi/sim/control.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;
const QString kTask = QStringLiteral("Zentrava VPN");

bool taskExists()
{
    for (const winapi::sim::ScheduledTask& task : winapi::sim::scheduledTasks())
        if (task.name == kTask)
            return true;
    return false;
}
} // namespace

class TstUiAutostart : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    QQuickWindow* m_w = nullptr;

    // From the settings menu into the Autostart page; with `back`, out of it first.
    bool openAutostart(bool back)
    {
        if (back && (!clickNamed(m_w, "backArrow")
                     || !QTest::qWaitFor([&] { return findItem(m_w, "Autostart") == nullptr; }, 5000)))
            return false;
        return clickNamed(m_w, "rowAutostart")
            && QTest::qWaitFor([&] { return findItem(m_w, "Autostart") != nullptr; }, 5000);
    }
    bool switchOn() { return findItem(m_w, "rowRunAtStartup")->property("checked").toBool(); }

public:
    // The task is named after the application, as main names it.
    TstUiAutostart() { QCoreApplication::setApplicationName(kTask); }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // On creates the task, off removes it, and the page opened again shows what the scheduler holds.
    void runAtStartupSwitchesTheTask()
    {
        QVERIFY(!taskExists());
        UiTestEnv::storeSignedIn("202600001234");
        QQmlApplicationEngine engine;
        m_w = openConnectPage(engine, m_fx);
        QVERIFY(m_w);
        QVERIFY(clickNamed(m_w, "gearButton"));
        QVERIFY(openAutostart(false));
        QVERIFY(!switchOn());

        QVERIFY(clickNamed(m_w, "rowRunAtStartup"));
        QVERIFY(switchOn());
        QTRY_VERIFY_WITH_TIMEOUT(taskExists(), 10000);
        QVERIFY(openAutostart(true));
        QVERIFY(switchOn());

        QVERIFY(clickNamed(m_w, "rowRunAtStartup"));
        QVERIFY(!switchOn());
        QTRY_VERIFY_WITH_TIMEOUT(!taskExists(), 10000);
        QVERIFY(openAutostart(true));
        QVERIFY(!switchOn());
    }
};

QTEST_MAIN(TstUiAutostart)
#include "tst_ui_autostart.moc"

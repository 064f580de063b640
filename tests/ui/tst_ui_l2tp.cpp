// L2TP and PPTP through the real main window, against the simulated Remote Access Service.
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"
#include "winapi/sim/control.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace zvtest;
using CC = ConnectionController;
namespace sim = winapi::sim;

// Clicks through the real connect page while a simulated RAS server takes or refuses the dial.
// init() installs a server that would accept the test account, a test may then replace or remove
// it, and prepare() stores the account, connection type and password before the page is opened.
// Results are read from the connection controller, the visible texts and the simulated phone book,
// which must be empty again once a connection has ended or failed. The constant is evaluated
// before main(), because the scaling attribute has to be set before the application object exists.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {

// Used both as the signed-in code and as the user name the simulated server expects, so the two
// have to stay the same.
const char* kCode = "202600001234";
const QString kPassword = QStringLiteral("newpass_1");

// Adds the L2TP and PPTP services by replacing the closing tag with both entries plus the tag
// itself. Without that tag in the list nothing would be inserted. The arguments 1 and 2 repeat
// those init() gives to begin().
QByteArray serverListWithRas()
{
    QByteArray list = oneServerList(1, 2);
    list.replace("</services>", "<l2tp><ip>127.0.0.1</ip><service_id>3</service_id><port>1701</port></l2tp>"
                                "<pptp><ip>127.0.0.1</ip><service_id>4</service_id><port>1723</port></pptp></services>");
    return list;
}

// Returned by value, so a test can alter its own copy, as errorWindows() does, without affecting
// the others. prepare() takes the preshared key from here too, which keeps client and server in
// agreement.
sim::SimRasServer rasServer()
{
    sim::SimRasServer s;
    s.address = QStringLiteral("127.0.0.1");
    s.userName = QString::fromLatin1(kCode);
    s.password = kPassword;
    s.presharedKey = QStringLiteral("lkjhgfdsapoiuy");
    return s;
}

// The error window open besides the main window, if any.
QQuickWindow* errorWindow()
{
    // Windows are told apart by their text property. One without such a property yields an empty
    // string and does not match, and a window that is merely hidden after closing is skipped.
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        auto* q = qobject_cast<QQuickWindow*>(w);
        if (q && q->isVisible() && q->property("text").toString().startsWith("Warning!"))
            return q;
    }
    return nullptr;
}

} // namespace

class TstUiL2tp : public QObject
{
    Q_OBJECT
    UiTestFixture m_fx;

    // Opens the connect page and waits up to 10 seconds for the big button to lose its blocked
    // state, so callers can click at once. Returns null if the page or the button is missing or
    // the button stays blocked.
    QQuickWindow* openReadyConnectPage(QQmlApplicationEngine& engine)
    {
        QQuickWindow* w = zvtest::openConnectPage(engine, m_fx);
        QQuickItem* button = w ? findItem(w, "bigButton") : nullptr;
        if (!button || !QTest::qWaitFor([button] { return !button->property("blocked").toBool(); }, 10000))
            return nullptr;
        return w;
    }
    // Signed in, with the type chosen as the settings page stores it.
    ConnectionController* prepare(int type, const QString& storedPassword)
    {
        // Has to be called before the page is opened, so that the server list answer and the
        // settings are already there when the program starts to read them.
        m_fx.env().backend.setAnswer("/api/serverlist.php", FakeAnswer::text(serverListWithRas()));
        UiTestEnv::storeSignedIn(kCode);
        AppSettings* s = AppSettings::instance();
        s->setTypeConnection(type);
        // Decides what the first click does: an empty password brings up the password dialog, a
        // stored one lets the dial start straight away.
        s->setPptpPwd(storedPassword);
        s->setL2tpPresharedKey(rasServer().presharedKey);
        return m_fx.core()->connectContr();
    }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init()
    {
        QVERIFY(m_fx.begin(1, 2, "dev null\r\nproto tcp\r\nremote 127.0.0.1 1\r\n"));
        // Installed anew for each test and data row, which undoes a changed or removed server from
        // the row before.
        sim::setRasServer(rasServer());
    }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // L2TP without a stored password: the dialog asks for it, the backend takes it, and the dial connects.
    void passwordThenConnected()
    {
        ConnectionController* connection = prepare(CC::L2TP, QString());
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        QCOMPARE(connection->currentConType(), CC::L2TP);
        QQuickItem* button = findItem(w, "bigButton");
        QVERIFY(clickItem(button));
        QTRY_VERIFY(findItem(w, "dialogField"));
        QCOMPARE(textOf(w, "dialogTitle"), QString("Password for L2TP/PPTP"));
        typeInto(findItem(w, "dialogField"), kPassword);
        QTest::qWait(200);
        savePage(w, "l2tp-password");
        QVERIFY(clickItem(findItem(w, "dialogAccept")));
        QTRY_VERIFY_WITH_TIMEOUT(connection->status() == CC::Connected, 10000);
        QCOMPARE(AppSettings::instance()->pptpPwd(), kPassword);
        QTRY_COMPARE(button->property("text").toString(), QString("Disconnect"));
        QCOMPARE(textOf(w, "contentText"), QString("Your connection is completely anonymous and secure"));
        QVERIFY(sim::rasEntry("Zentrava VPN"));
        // The password's confirmation closes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!findObject(w, "pwdProgress")->property("visible").toBool(), 20000);
        savePage(w, "l2tp-connected");
        QVERIFY(clickItem(button));
        QTRY_VERIFY(connection->status() == CC::Disconnected);
        QTRY_COMPARE(button->property("text").toString(), QString("Connect"));
        QVERIFY(sim::rasPhoneBook().isEmpty());
    }

    // A failing dial opens the error window of its code; "OK" switches to Auto. Codes without a
    // window (691) open none.
    void errorWindows_data()
    {
        // fault selects how the dial is made to fail, and code merely goes into the screenshot
        // names. start is the beginning of the expected window text; left empty, it means that no
        // window may open.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("start");
        QTest::newRow("628") << int(CC::PPTP) << "interrupted" << 628
                             << "Warning!\nThe connection was interrupted by the remote computer, or something on the \nlocal";
        QTest::newRow("809") << int(CC::L2TP) << "no server" << 809
                             << "Warning!\nL2TP connection failed. There may be a problem sending data to the server.";
        QTest::newRow("691") << int(CC::PPTP) << "password" << 691 << "";
    }
    void errorWindows()
    {
        QFETCH(int, type);
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, start);
        sim::SimRasServer s = rasServer();
        if (fault == "interrupted") {
            // The simulated dial gets as far as step 5 and breaks off there with error 628.
            s.failAtStep = 5;
            s.failError = 628;
        }
        // The client still sends the stored "newpass_1", so a server expecting "other" turns it
        // down, the 691 case.
        if (fault == "password")
            s.password = "other";
        // init() has already installed a working server, so leaving out setRasServer() would not
        // be enough; it has to be cleared.
        if (fault == "no server")
            sim::clearRasServers();
        else
            sim::setRasServer(s);
        ConnectionController* connection = prepare(type, kPassword);
        QQmlApplicationEngine engine;
        QQuickWindow* w = openReadyConnectPage(engine);
        QVERIFY(w);
        // The spy is connected before the click so that it sees whatever the dial emits.
        QSignalSpy disconnected(connection, &CC::disconnected);
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QVERIFY(disconnected.wait(10000));
        QCOMPARE(connection->status(), CC::Disconnected);
        QVERIFY(sim::rasPhoneBook().isEmpty());
        if (start.isEmpty()) {
            // There is no event to wait for when nothing should appear, so a window gets half a
            // second to show up before its absence counts.
            QTest::qWait(500);
            QVERIFY(!errorWindow());
            return;
        }
        QTRY_VERIFY(errorWindow());
        QQuickWindow* e = errorWindow();
        QVERIFY2(e->property("text").toString().startsWith(start), qPrintable(e->property("text").toString()));
        QCOMPARE(e->width(), 300);
        savePage(e, QStringLiteral("l2tp-error-%1").arg(code));
        savePage(w, QStringLiteral("l2tp-error-%1-main").arg(code));
        // The search starts in the error window's own content, as the button is not part of the
        // main window.
        QVERIFY(clickItem(findItem(e->contentItem(), "errorYes")));
        QTRY_VERIFY(!errorWindow());
        QCOMPARE(connection->currentConType(), CC::Auto);
    }
};

QTEST_MAIN(TstUiL2tp)
#include "tst_ui_l2tp.moc"

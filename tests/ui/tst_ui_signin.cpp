// The sign-in road: onboarding, Activate, the tariffs, entering a code, the Connect page; with
// the real main window, the program's application object and the fake backend (no openvpn
// needed).
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"

#include <QColor>
#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {

constexpr quint16 kNoPort = 9;
const QString kDemoCode = QStringLiteral("202600001234");
const QString kCheckRoute = QStringLiteral("/api/vpn_check_code.php");

// One tariff in the backend's layout (the parser reads the children by position).
QString tariff(int days, int price, const QString& title, const QString& desc, const QString& banner = QString())
{
    return QStringLiteral("<tariff><days>%1</days><prices><rub>%2</rub><usd>%2</usd><eur>%2</eur></prices>"
                          "<title>%3</title><code>c%1</code><description><text>%4</text></description>"
                          "<discount>0</discount><popular>0</popular><banner><text>%5</text></banner></tariff>")
        .arg(days).arg(price).arg(title, desc, banner);
}

// Opened browser pages.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TstUiSignin : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    UrlCatcher m_browser;

    // Onboarding -> Activate -> tariffs; returns the window on the tariffs page.
    QQuickWindow* openTariffs(QQmlApplicationEngine& engine)
    {
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        if (!w || !QTest::qWaitFor([w] { return findItem(w, "main_Onboarding"); }, 6000) || !settle(w))
            return nullptr;
        if (!clickItem(findItem(w, "leftButton"))  // Skip
            || !QTest::qWaitFor([w] { return findItem(w, "main_Activate"); }) || !settle(w))
            return nullptr;
        if (!clickItem(findItem(w, "bigButton"))
            || !QTest::qWaitFor([w] { return findItem(w, "SelectPayment"); }) || !settle(w))
            return nullptr;
        return w;
    }

    // ... -> "I have code alredy" -> the code page, its field returned.
    QQuickItem* openEnterCode(QQmlApplicationEngine& engine, QQuickWindow*& w)
    {
        w = openTariffs(engine);
        if (!w || !clickItem(findItem(w, "bigButton"))
            || !QTest::qWaitFor([w] { return findItem(w, "SettingsEnterCode"); }) || !settle(w))
            return nullptr;
        return findItem(findItem(w, "SettingsEnterCode"), "inputField");
    }

    // What the code check answers from now on.
    void answerCodeCheck(const QByteArray& json)
    {
        FakeAnswer answer = FakeAnswer::text(json);
        answer.contentType = "application/json";
        m_fx.env().backend.setAnswer(kCheckRoute, answer);
    }

    static QQuickItem* codePage(QQuickWindow* w) { return findItem(w, "SettingsEnterCode"); }
    static QColor infoColor(QQuickWindow* w)
    {
        return findObject(codePage(w), "infoText", true)->property("color").value<QColor>();
    }

private slots:
    void initTestCase()
    {
        registerUiTypes();
        QDesktopServices::setUrlHandler("https", &m_browser, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

    void init()
    {
        m_browser.urls.clear();
        QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n"));
    }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // Activate, then the tariff cards from the backend's list after the free demo entry; the
    // list starts on the third card; Buy opens the order page for the card's days.
    void tariffCards()
    {
        m_fx.env().backend.setAnswer("/api/tariffs.php", FakeAnswer::text(
            ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tariffs><vpn>"
             + tariff(31, 4, "1 month", "Thirty-one days") + tariff(365, 1780, "Year", "")
             + tariff(366, 29, "1 year", "A year of VPN", "Best price") + "</vpn></tariffs>").toUtf8()));
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = loadMainWindow(engine, m_fx);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Onboarding"), 20000);
        QVERIFY(settle(w));
        QVERIFY(clickItem(findItem(w, "leftButton")));
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QVERIFY(settle(w));
        QCOMPARE(textOf(w, "infoText"), QString("Using the application is absolutely safe and anonymous"));
        QCOMPARE(findItem(w, "bigButton")->property("text").toString(), QString("Activate"));
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_VERIFY(findItem(w, "SelectPayment"));
        QVERIFY(settle(w));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 2);
        QCOMPARE(textOf(w, "headerTitle"), QString("Select rate"));
        QCOMPARE(textOf(w, "infoText"),
                 QString("Choose a tariff convenient for you, or enter the code if you     already have one"));
        QCOMPARE(findItem(w, "bigButton")->property("text").toString(), QString("I have code alredy"));

        QQuickItem* list = findItem(w, "ratesList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 4);
        QCOMPARE(list->property("currentIndex").toInt(), 2);
        const QString cur = core->settingsContr()->langName() == "ru" ? QString::fromUtf8("₽") : QString("$");
        struct Card { const char* badge; const char* title; QString price; QString period; QString perYear; QString info; QString button; };
        const QList<Card> cards{
            {"Free", "1 day", "0", "", "", "You have time to think", "Try"},
            {"1 month", "1 month", "4", "per 1 month", "47 " + cur + "  per year", "Thirty-one days", "Buy"},
            {"Year", "Year", "1780", "per 12 months", "1785 " + cur + "  per year", "", "Buy"},
            {"Best price", "1 year", "29", "per 1 year", "", "A year of VPN", "Buy"},
        };
        for (int i = 0; i < cards.size(); ++i) {
            QObject* card = findObject(list, QString("rate_%1").arg(i));
            QVERIFY2(card, qPrintable(QString::number(i)));
            QCOMPARE(textOf(card, "rateBadge"), QString(cards[i].badge));
            QCOMPARE(textOf(card, "rateTitle"), QString(cards[i].title));
            QCOMPARE(textOf(card, "ratePrice"), cards[i].price);
            QCOMPARE(textOf(card, "rateCurrency"), cur);
            QCOMPARE(textOf(card, "ratePeriod"), cards[i].period);
            QCOMPARE(textOf(card, "ratePerYear"), cards[i].perYear);
            QCOMPARE(textOf(card, "rateInfo"), cards[i].info);
            QCOMPARE(textOf(card, "rateButton"), cards[i].button);
        }
        // A paid tariff without a description has a white info box.
        QCOMPARE(findObject(findObject(list, "rate_2"), "rateInfo")->property("color").value<QColor>(), QColor("white"));
        QCOMPARE(findObject(findObject(list, "rate_1"), "rateInfo")->property("color").value<QColor>(), QColor("#F0F7FB"));
        // The current card stands 20 pixels taller.
        auto card = [list](int i) { return qobject_cast<QQuickItem*>(findObject(list, QString("rate_%1").arg(i))); };
        QTRY_COMPARE(card(2)->height(), card(1)->height() + 20);
        savePage(w, "select-payment");

        list->setProperty("currentIndex", 1);
        QTRY_COMPARE(card(1)->height(), card(2)->height() + 20);
        QVERIFY(settle(w));
        QTest::qWait(400);
        QVERIFY(clickItem(findItem(findItem(w, "rate_1"), "rateButton")));
        QTRY_COMPARE(m_browser.urls.size(), 1);
        QVERIFY2(m_browser.urls.first().toString().endsWith("/order/vpn/?choose=2"),
                 qPrintable(m_browser.urls.first().toString()));

        // The arrow goes back to Activate.
        QVERIFY(clickItem(findItem(w, "backArrow")));
        QTRY_VERIFY(findItem(w, "main_Activate"));
        QTRY_COMPARE(findObject(w, "pageStack")->property("depth").toInt(), 1);

        // The gear opens the settings on top of Activate.
        QVERIFY(settle(w));
        QVERIFY(clickItem(findItem(w, "gearButton")));
        QTRY_VERIFY(findItem(w, "SettingsMain"));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 2);
    }

    // The field takes at most 15 digits and nothing else.
    void codeFieldTakesDigitsOnly()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* w = nullptr;
        QQuickItem* field = openEnterCode(engine, w);
        QVERIFY(field);
        QCOMPARE(textOf(w, "headerTitle"), QString("Enter code"));
        QCOMPARE(textOf(w, "contentText"), QString("Enter the code in the field below to activate it"));
        QVERIFY(textOf(codePage(w), "infoText").contains("<a href=\"restore\">restore</a>"));
        QCOMPARE(field->property("placeholderText").toString(), QString("Enter code"));
        savePage(w, "enter-code");
        typeInto(field, "1234567890123456");
        QCOMPARE(field->property("text").toString(), QString("123456789012345"));
        field->setProperty("text", QString());
        typeInto(field, "12ab-3 x");
        QCOMPARE(field->property("text").toString(), QString("123"));

        // The "restore" link replaces this page with the recovery page.
        QVERIFY(QMetaObject::invokeMethod(findObject(codePage(w), "infoText", true), "linkActivated",
                                          Q_ARG(QString, "restore")));
        QTRY_VERIFY(findItem(w, "RestoreCode"));
        QTRY_VERIFY(!codePage(w));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 3);
    }

    // An invalid code shows its error in red; a second error of the same attempt is not shown;
    // the next send clears it. The good demo code signs in and leaves a fresh Connect page only.
    void invalidThenDemoCode()
    {
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = nullptr;
        QQuickItem* field = openEnterCode(engine, w);
        QVERIFY(field);
        typeInto(field, "111122223333");
        pressKey(field, Qt::Key_Return);
        QTRY_COMPARE(textOf(codePage(w), "infoText"), QString("Invalid code. Please check your code and try again."));
        QCOMPARE(infoColor(w), QColor("#F14F4F"));
        QCOMPARE(field->property("color").value<QColor>(), QColor("#F14F4F"));
        QVERIFY(!findItem(codePage(w), "inputField")->property("readOnly").toBool());
        savePage(w, "enter-code-invalid");
        emit core->settingsContr()->authErrorOccured();
        QCOMPARE(textOf(codePage(w), "infoText"), QString("Invalid code. Please check your code and try again."));

        // The next attempt clears the error while it runs.
        FakeFault slow;
        slow.kind = FakeFault::Delay;
        slow.delayMs = 1500;
        m_fx.env().backend.setFault(kCheckRoute, slow);
        pressKey(field, Qt::Key_Return);
        QTRY_VERIFY(field->property("readOnly").toBool());  // busy
        QVERIFY(textOf(codePage(w), "infoText").contains("restore"));
        QTRY_COMPARE(textOf(codePage(w), "infoText"), QString("Invalid code. Please check your code and try again."));
        m_fx.env().backend.clearOverrides();

        field->setProperty("text", QString());
        typeInto(field, kDemoCode);
        pressKey(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(w, "main_Connect"), 10000);
        QVERIFY(settle(w));
        QTRY_VERIFY(!findObject(w, "SettingsEnterCode"));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 1);
        QVERIFY(core->settingsContr()->isLogin());
        QCOMPARE(AppSettings::instance()->getCode(), kDemoCode);
        QTRY_VERIFY(textOf(w, "remainLine").startsWith("Remain 30 days"));
        savePage(w, "signed-in-connect");
    }

    // TOOFAST blocks the input: the error, a read-only field, an inert send; a page opened while
    // blocked shows the error at once.
    void blockedInput()
    {
        answerCodeCheck("{\"result\":\"TOOFAST\"}");
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = nullptr;
        QQuickItem* field = openEnterCode(engine, w);
        QVERIFY(field);
        typeInto(field, "123412341234");
        pressKey(field, Qt::Key_Return);
        QTRY_COMPARE(textOf(codePage(w), "infoText"), QString("Input blocked. Try again after 5 minutes."));
        QVERIFY(core->settingsContr()->blockedInput());
        QVERIFY(field->property("readOnly").toBool());
        savePage(w, "enter-code-blocked");
        const int sent = m_fx.env().backend.countTo(kCheckRoute);
        pressKey(field, Qt::Key_Return);
        QObject* sendArea = nullptr;
        for (QObject* o : codePage(w)->findChildren<QObject*>())
            if (o->inherits("QQuickMouseArea") && o->property("cursorShape").toInt() == Qt::PointingHandCursor
                    && o->parent() && o->parent()->property("source").toString().contains("ic_send"))
                sendArea = o;
        QVERIFY(sendArea);
        QVERIFY(!sendArea->property("enabled").toBool());
        QTest::qWait(300);
        QCOMPARE(m_fx.env().backend.countTo(kCheckRoute), sent);

        // Back to the tariffs and in again: the blocked error is there at once.
        QVERIFY(clickItem(findItem(w, "backArrow")));
        QTRY_VERIFY(!findObject(w, "SettingsEnterCode"));
        QVERIFY(settle(w));
        QVERIFY(clickItem(findItem(w, "bigButton")));
        QTRY_VERIFY(codePage(w));
        QCOMPARE(textOf(codePage(w), "infoText"), QString("Input blocked. Try again after 5 minutes."));

        // The block ends: the field takes input again.
        core->settingsContr()->setBlockedInput(false);
        QTRY_VERIFY(!findItem(codePage(w), "inputField")->property("readOnly").toBool());
    }

    // An expired code: the error and the page's dialog; "Buy new code" replaces the page with
    // the tariffs.
    void expiredCode()
    {
        answerCodeCheck("{\"result\":\"EXPIRED\"}");
        QQmlApplicationEngine engine;
        QQuickWindow* w = nullptr;
        QQuickItem* field = openEnterCode(engine, w);
        QVERIFY(field);
        typeInto(field, "555566667777");
        pressKey(field, Qt::Key_Return);
        QTRY_COMPARE(textOf(codePage(w), "infoText"), QString("Code expired. Please enter active code."));
        QObject* dialog = findObject(w, "codeExpiredDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(textOf(dialog, "dialogTitle"), QString("Code 555566667777"));
        QCOMPARE(textOf(dialog, "dialogComment"),
                 QString("The validity period of the code has expired. You can buy a new code to use the secure internet"));
        QCOMPARE(findObject(dialog, "dialogYes")->property("text").toString(), QString("BUY NEW CODE"));
        QCOMPARE(findObject(dialog, "dialogNo")->property("text").toString(), QString("DO NOTHING"));
        // The main window's own expired-code notice opens over it (the status became Expired).
        QObject* notice = findObject(w, "expiredDialog");
        QTRY_VERIFY(notice->property("opened").toBool());
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findObject(notice, "dialogYes"))));
        QTRY_VERIFY(!notice->property("visible").toBool());
        savePage(w, "enter-code-expired");
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findObject(dialog, "dialogYes"))));
        QTRY_VERIFY(!findObject(w, "SettingsEnterCode"));
        QVERIFY(findItem(w, "SelectPayment"));
        QCOMPARE(findObject(w, "pageStack")->property("depth").toInt(), 3);
    }

    // A code accepted without time left signs nobody in: the page ends its wait with the
    // expired error instead of spinning for ever.
    void acceptedWithoutTime()
    {
        answerCodeCheck("{\"result\":\"OK\",\"time_remaining\":0,\"session_count\":0}");
        WinAppCore* core = m_fx.core();
        QQmlApplicationEngine engine;
        QQuickWindow* w = nullptr;
        QQuickItem* field = openEnterCode(engine, w);
        QVERIFY(field);
        typeInto(field, "888899990000");
        for (int attempt = 0; attempt < 2; ++attempt) {
            pressKey(field, Qt::Key_Return);
            QTRY_COMPARE(textOf(codePage(w), "infoText"), QString("Code expired. Please enter active code."));
            QTRY_VERIFY(!field->property("readOnly").toBool());
            QVERIFY(!core->settingsContr()->isLogin());
            QObject* dialog = findObject(w, "codeExpiredDialog");
            QTRY_VERIFY(dialog->property("opened").toBool());
            QVERIFY(clickItem(qobject_cast<QQuickItem*>(findObject(dialog, "dialogNo"))));
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
    }
};

QTEST_MAIN(TstUiSignin)
#include "tst_ui_signin.moc"

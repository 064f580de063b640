// The account pages against the fake backend: the restore flow by e-mail, the codes page and
// the purchase history.
#include "account/settingscontroller.h"
#include "core/appsettings.h"
#include "uicontrollers.h"
#include "uitest.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace zvtest;

static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

namespace {
constexpr quint16 kNoPort = 9;
const char* const kEmail = "user@example.com";
}

class TstUiAccount : public QObject
{
    Q_OBJECT

    UiTestFixture m_fx;
    QQuickWindow* m_w = nullptr;

    bool openCodesPage(QQmlApplicationEngine& engine)
    {
        UiTestEnv::storeSignedIn("202600001234");
        m_w = openConnectPage(engine, m_fx);
        return m_w && clickNamed(m_w, "gearButton") && clickNamed(m_w, "rowMyCodes")
            && findItem(m_w, "settings_CodesPage");
    }
    QQuickItem* field(const QString& page)
    {
        QQuickItem* p = findItem(m_w, page);
        return p ? qobject_cast<QQuickItem*>(findObject(p, "inputField", true)) : nullptr;
    }
    void send(const QString& page, const QString& text)
    {
        QQuickItem* f = field(page);
        f->setProperty("text", QString());
        typeInto(f, text);
        pressKey(f, Qt::Key_Return);
    }

private slots:
    void initTestCase() { registerUiTypes(); }
    void init() { QVERIFY(m_fx.begin(kNoPort, kNoPort, "client\r\n")); }
    void cleanup()
    {
        const QStringList w = m_fx.end();
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // The codes page shows the signed-in code; Restore asks for an e-mail (a wrong one is refused
    // on the page), the verification code (a wrong one is said so), and a signed-in user is led
    // to the purchase history, which lists the restored codes.
    void restoreFlowToHistory()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCodesPage(engine));
        QTRY_COMPARE(textOf(m_w, "codeValue"), QString("202600001234"));
        QCOMPARE(textOf(m_w, "codeDevices"), QString("1"));
        QCOMPARE(textOf(m_w, "codeRemain"), QString("30 days"));

        QVERIFY(clickNamed(m_w, "rowRestore"));
        QVERIFY(findItem(m_w, "RestoreCode"));
        send("RestoreCode", "not an e-mail");
        QTRY_COMPARE(textOf(findItem(m_w, "RestoreCode"), "infoText"), QString("E-mail is entered wrong! Try again"));
        // The backend knows no such user. The page already shows the refusal, so wait for the
        // answer itself before sending the next address, or the two answers can cross.
        QSignalSpy answered(m_fx.core()->settingsContr(), &SettingsController::restoreCodeToEmailComplete);
        send("RestoreCode", "nobody@example.com");
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 10000);
        QCOMPARE(answered.first().first().toBool(), false);
        QCOMPARE(textOf(findItem(m_w, "RestoreCode"), "infoText"), QString("E-mail is entered wrong! Try again"));
        QVERIFY(findItem(m_w, "RestoreCode"));
        send("RestoreCode", kEmail);
        QTRY_VERIFY(findItem(m_w, "EnterRestoreCode"));
        QTest::qWait(400);

        send("EnterRestoreCode", "111111");
        QTRY_COMPARE(textOf(findItem(m_w, "EnterRestoreCode"), "infoText"), QString("Incorrect verification code"));
        send("EnterRestoreCode", "246810");
        QObject* dialog = openedPopup(m_w, "dialogRestoreCode", 10000);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("dialogState").toString(), QString("login"));
        QCOMPARE(dialog->property("yes").toString(), QString("Go to history"));
        QVERIFY(clickNamed(m_w, "dialogYes"));
        QTRY_VERIFY(findItem(m_w, "settings_PaymentHistory"));
        const QVariantList history = m_fx.core()->settingsContr()->paymentsHistory();
        QVERIFY(!history.isEmpty());
        QTRY_COMPARE(textOf(m_w, "historyCode_0"), history.first().toMap().value("code").toString());
        const int remain = history.first().toMap().value("remain").toInt();
        const QString status = remain > 0 ? "activated" : remain == -1 ? "not activated" : "expired";
        QVERIFY2(textOf(m_w, "historyStatus_0").contains(status), qPrintable(textOf(m_w, "historyStatus_0")));
    }

    // A history code chosen from the list: a usable one signs in with it and leaves a fresh
    // Connect page; the history page's errors return it to its first state.
    void historyChoice()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCodesPage(engine));
        SettingsController* account = m_fx.core()->settingsContr();
        QSignalSpy stored(account, &SettingsController::userCodesChanged);
        account->sendRestoreCodeToEmail(kEmail);
        account->requestForApiKey("246810");
        QTRY_VERIFY_WITH_TIMEOUT(stored.count() > 0, 10000);
        QVERIFY(clickNamed(m_w, "rowHistory"));
        QVERIFY(findItem(m_w, "settings_PaymentHistory"));

        QVERIFY(clickNamed(m_w, "updateHistory"));
        QVERIFY(findItem(m_w, "historyEmail"));
        emit account->getCodesError();
        QTRY_COMPARE(textOf(m_w, "historyInfo"), QString("Network error happen. Check your connection or try again later."));
        QVERIFY(findItem(m_w, "updateHistory"));

        QVERIFY(clickNamed(m_w, "historyCode_0"));
        QObject* dialog = openedPopup(m_w, "dialogCodeSelect");
        QVERIFY(dialog);
        const QVariantMap first = account->paymentsHistory().first().toMap();
        QCOMPARE(dialog->property("code").toString(), first.value("code").toString());
        if (dialog->property("dialogState").toString() == "expired")
            return;  // buying is the browser's part
        QVERIFY(clickNamed(m_w, "dialogYes"));
        QTRY_VERIFY(findItem(m_w, "main_Connect"));
        QCOMPARE(findObject(m_w, "pageStack")->property("depth").toInt(), 1);
    }

    // Buy opens the tariffs as soon as there is one; with none the page says there is a problem.
    void buyNeedsTariffs()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCodesPage(engine));
        QTRY_VERIFY(!m_fx.core()->settingsContr()->tariffs().isEmpty());
        QVERIFY(clickNamed(m_w, "rowBuy"));
        QVERIFY(findItem(m_w, "SelectPayment"));
    }
    void buyWithoutTariffs()
    {
        m_fx.env().backend.setAnswer("/api/tariffs.php", FakeAnswer::text("<?xml version=\"1.0\"?><tariffs></tariffs>"));
        QQmlApplicationEngine engine;
        QVERIFY(openCodesPage(engine));
        QVERIFY(m_fx.core()->settingsContr()->tariffs().isEmpty());
        QVERIFY(clickNamed(m_w, "rowBuy"));
        QTRY_COMPARE(textOf(m_w, "notifierText"), QString("Connection problem. Please try again later."));
        QVERIFY(findItem(m_w, "settings_CodesPage"));
    }

    // Logout, confirmed, leaves only the Activate page.
    void logout()
    {
        QQmlApplicationEngine engine;
        QVERIFY(openCodesPage(engine));
        QVERIFY(clickNamed(m_w, "rowLogout"));
        QVERIFY(openedPopup(m_w, "logoutDialog"));
        QVERIFY(clickNamed(m_w, "dialogYes"));
        QTRY_VERIFY(findItem(m_w, "main_Activate"));
        QCOMPARE(findObject(m_w, "pageStack")->property("depth").toInt(), 1);
        QVERIFY(!m_fx.core()->settingsContr()->isLogin());
    }
};

QTEST_MAIN(TstUiAccount)
#include "tst_ui_account.moc"

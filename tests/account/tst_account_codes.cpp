/*
 * Runs a SettingsController against a local backend and checks two account features: restoring the
 * list of bought codes by e-mail, and asking for a signed demo code. Each test calls the
 * controller, waits on its signals with QSignalSpy, then compares the requests the backend
 * recorded, the history the controller reports, the settings file and the logs. init() builds the
 * test bed, message capture and controller anew for each test function or data row, and cleanup()
 * takes them down in the opposite order. restoreHistory() is the common starting point for tests
 * that need codes already fetched and stored.
 */
#include "accounttestbed.h"
#include "core/appsettings.h"
#include "fakebackend.h"
#include "core/logswriter.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace zvtest;

namespace {

const QString kEmail = QStringLiteral("user@example.com");
const QString kSigningSecret = QStringLiteral("Zv0DemoSigningSecret0000000000AB");   // the fake's accounts.json

// Builds a code generated 400 days ago, well before the activation dates used below. An invalid
// QDateTime for activated stands for a code that was bought but not yet activated.
UserCode userCode(const QString& code, int days, const QDateTime& activated)
{
    UserCode c;
    c.code = code;
    c.days = days;
    c.generated = QDateTime::currentDateTime().addDays(-400);
    c.activated = activated;
    return c;
}

// Returns the raw bytes on disk, so a test can see what was really written. A file that cannot be
// opened gives an empty array, so callers should first check for some expected text before testing
// that something is absent.
QByteArray settingsFileText()
{
    QFile file(AppSettings::defaultFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets QList<UserCode> serve as a data column in selection_data(). The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(UserCode)

// Codes history and the demo code against the fake backend.
class TestAccountCodes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountTestBed> m_bed;
    std::unique_ptr<MessageCapture> m_messages;
    // Points into m_bed and does not own the backend, so it is valid only from init() until m_bed
    // is reset in cleanup().
    FakeBackend* m_backend = nullptr;
    std::unique_ptr<SettingsController> m_c;

    QStringList historyCodes() const
    {
        QStringList codes;
        for (const QVariant& v : m_c->paymentsHistory())
            codes << v.toMap().value("code").toString();
        return codes;
    }

    // Restores the history of the fake's user: e-mail, verification code, key, codes.
    void restoreHistory()
    {
        // Both spies are attached before the first call, so neither signal can be missed. The
        // first step must succeed before the verification code is sent, and the second call alone
        // leads to both the key request and the list request. userCodesChanged marks the end of
        // the chain.
        QSignalSpy sent(m_c.get(), &SettingsController::restoreCodeToEmailComplete);
        QSignalSpy stored(m_c.get(), &SettingsController::userCodesChanged);
        m_c->sendRestoreCodeToEmail(kEmail);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toBool(), true);
        m_c->requestForApiKey(QStringLiteral("246810"));
        QTRY_COMPARE(stored.size(), 1);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        // The codes are stored encrypted, so the cipher gets its fixed input once, before any test
        // writes or reads them.
        SettingsCipher::initCrypto(QByteArray("tst_account_codes machine"));
    }

    void init()
    {
        m_bed = std::make_unique<AccountTestBed>();
        m_backend = &m_bed->backend;
        QVERIFY(m_bed->start());
        m_messages = std::make_unique<MessageCapture>();
        // The controller is created last because it takes its links from the bed that has just
        // been started.
        m_c = std::make_unique<SettingsController>(nullptr, m_bed->links.links());
    }

    void cleanup()
    {
        // demoCode() changes the process-wide default locale; without this reset the last row's
        // locale would carry over into later tests.
        QLocale::setDefault(QLocale::c());
        // The controller goes first, while the bed whose links it was given still exists.
        m_c.reset();
        m_messages.reset();
        m_bed.reset();
    }

    void historyRoundTrip()
    {
        restoreHistory();

        // Waiting for the signals in restoreHistory() guarantees that each of these endpoints has
        // been asked, so first() has an element to return.
        const RecordedRequest restore = m_backend->requestsTo("/api/confirmation.php").first();
        QCOMPARE(restore.formValue("email"), kEmail);
        const RecordedRequest key = m_backend->requestsTo("/api/new_key.php").first();
        QCOMPARE(key.formValue("email"), kEmail);
        QCOMPARE(key.formValue("code"), QString("246810"));
        QCOMPARE(key.formValue("out"), QString("xml"));
        const RecordedRequest list = m_backend->requestsTo("/api/get_codes.php").first();
        QCOMPARE(list.formValue("email"), kEmail);
        // The key comes from the answer to new_key.php and is passed on with the e-mail, which
        // ties the second and third requests together.
        QCOMPARE(list.formValue("key"), QString("K3Y-USER-EXAMPLE"));
        QCOMPARE(m_c->apiKey(), QString("K3Y-USER-EXAMPLE"));

        const QStringList expected{"ZV-OLD-2024", "202600001234", "ZV-SPARE-2026"};
        QCOMPARE(historyCodes(), expected);
        const QVariantMap first = m_c->paymentsHistory().first().toMap();
        QCOMPARE(first.value("days").toInt(), 31);
        // 1700000000 is 22:13:20 UTC on 14 November 2023, which is 00:13:20 on the 15th at UTC+2,
        // so the expected date depends on the time zone. Adding the 31 days gives 16 December for
        // the expiry below.
        QCOMPARE(first.value("created").toString(), QString("15.11.2023"));   // 1700000000 at UTC+2
        QCOMPARE(first.value("activated").toString(), QString("15.11.2023"));
        QCOMPARE(first.value("expired").toString(), QString("16.12.2023"));
        QCOMPARE(first.value("remain").toInt(), 0);
        const QVariantMap spare = m_c->paymentsHistory().at(2).toMap();
        // A code that was not activated has no "activated" key at all, an empty expiry and -1 days
        // remaining. That keeps it apart from a code that has run out, which reports 0.
        QVERIFY(!spare.contains("activated"));
        QCOMPARE(spare.value("expired").toString(), QString());
        QCOMPARE(spare.value("remain").toInt(), -1);

        // The codes are stored encrypted, never in the clear, and read back by a new reader.
        const QByteArray ini = settingsFileText();
        // Proves that the group was written; without it the search for plain codes below would
        // also pass on an empty file.
        QVERIFY(ini.contains("userCodes"));
        for (const QString& code : expected)
            QVERIFY2(!ini.contains(code.toUtf8()), qPrintable(code));
        // QSettings writes a QByteArray value in this form, so the match shows that the code was
        // saved as bytes and not as a text string.
        QVERIFY(ini.contains("code=@ByteArray("));
        QStringList reread;
        for (const UserCode& c : SettingsController::storedUserCodes())
            reread << c.code;
        QCOMPARE(reread, expected);

        QVERIFY(LogsWriter::instance()->savedLogs().contains("Received buy history"));
        // Joins the application's own log with the captured messages, so a key or code leaking
        // into either one fails the test.
        const QString logs = LogsWriter::instance()->savedLogs() + m_messages->text();
        QVERIFY(!logs.contains("K3Y-USER-EXAMPLE"));
        QVERIFY(!logs.contains("ZV-OLD-2024"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("restoreCode");
        QTest::addColumn<bool>("mailAccepted");
        QTest::addColumn<QString>("logLine");

        // The verification code is empty because this row stops at the refused e-mail and does not
        // reach requestForApiKey().
        QTest::newRow("unknown e-mail") << "nobody@example.com" << "" << false << "Wrong entered email";
        QTest::newRow("wrong verification code") << "user@example.com" << "000000" << true
                                                 << "Error occured while extracting buy history";
        QTest::newRow("no purchases") << "nobuy@example.com" << "135790" << true << "Buy history was not found";
    }

    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, restoreCode);
        QFETCH(bool, mailAccepted);
        QFETCH(QString, logLine);

        QSignalSpy sent(m_c.get(), &SettingsController::restoreCodeToEmailComplete);
        QSignalSpy wrong(m_c.get(), &SettingsController::wrongRestoreCode);
        m_c->sendRestoreCodeToEmail(email);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toBool(), mailAccepted);
        if (mailAccepted) {
            // Both remaining rows fail at the key step: wrongRestoreCode is emitted and the code
            // list is not requested. The log line is what tells a wrong code from a user without
            // purchases.
            m_c->requestForApiKey(restoreCode);
            QTRY_COMPARE(wrong.size(), 1);
            QCOMPARE(m_backend->countTo("/api/get_codes.php"), 0);
        }
        QVERIFY(LogsWriter::instance()->savedLogs().contains(logLine));
    }

    void badCodesListKeepsHistory_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("entries");

        QTest::newRow("ERROR") << QByteArray("ERROR: wrong key") << true << 3;
        QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>") << true << 3;
        QTest::newRow("JSON object") << QByteArray("{\"code\": \"x\"}") << true << 3;
        // An empty array is a valid answer, not an error, so it replaces the three stored codes
        // with none. The rows above are refused and leave all three in place.
        QTest::newRow("empty array") << QByteArray("[]") << false << 0;
    }

    void badCodesListKeepsHistory()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, error);
        QFETCH(int, entries);

        restoreHistory();
        m_backend->setAnswer(QStringLiteral("/api/get_codes.php"), FakeAnswer::text(answer));
        // These spies are created after restoreHistory(), so its own userCodesChanged is not
        // counted. The sum below then waits for exactly one outcome, either failure or storage.
        QSignalSpy failed(m_c.get(), &SettingsController::getCodesError);
        QSignalSpy stored(m_c.get(), &SettingsController::userCodesChanged);
        m_c->getCodeList(kEmail, QStringLiteral("K3Y-USER-EXAMPLE"));
        QTRY_COMPARE(failed.size() + stored.size(), 1);
        QCOMPARE(failed.size(), error ? 1 : 0);
        QCOMPARE(m_c->paymentsHistory().size(), entries);
    }

    void selection_data()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // With 31 days each, a code activated 60 days ago has run out, one activated 10 days ago
        // still has 21 days, and one without an activation date has not started.
        const UserCode expired = userCode("EXPIRED", 31, now.addDays(-60));
        const UserCode running = userCode("RUNNING", 31, now.addDays(-10));
        const UserCode fresh = userCode("FRESH", 31, QDateTime());
        QTest::addColumn<QList<UserCode>>("codes");
        QTest::addColumn<int>("selected");

        QTest::newRow("running one wins") << QList<UserCode>{expired, running, fresh} << 1;
        QTest::newRow("else the first never activated") << QList<UserCode>{expired, fresh} << 1;
        QTest::newRow("running before fresh") << QList<UserCode>{fresh, running} << 1;
        QTest::newRow("all run out") << QList<UserCode>{expired, expired} << -1;
    }

    void selection()
    {
        QFETCH(QList<UserCode>, codes);
        QFETCH(int, selected);

        m_c->storeUserCodes(codes);
        const QVariantList history = m_c->paymentsHistory();
        QCOMPARE(history.size(), codes.size());
        // The "selected" key is present only on the chosen entry, so its presence is tested, not
        // its value. An expected index of -1 equals no i, which requires every entry to lack the
        // key.
        for (int i = 0; i < history.size(); ++i)
            QCOMPARE(history.at(i).toMap().contains("selected"), i == selected);
    }

    void remainingDays()
    {
        const QDateTime activated = QDateTime::currentDateTime().addDays(-10);
        m_c->storeUserCodes({userCode("RUNNING", 31, activated)});
        const QVariantMap entry = m_c->paymentsHistory().first().toMap();
        // 31 days bought minus 10 days used leaves 21.
        QCOMPARE(entry.value("remain").toInt(), 21);
        QCOMPARE(entry.value("activated").toString(), activated.toString("dd.MM.yyyy"));
        QCOMPARE(entry.value("expired").toString(), activated.addDays(31).toString("dd.MM.yyyy"));
        QCOMPARE(entry.value("selected").toBool(), true);
    }

    void plainCodeFromEarlierVersion()
    {
        m_c->storeUserCodes({userCode("ENCRYPTED", 31, QDateTime())});
        // Overwrites the encrypted value of the single stored entry with plain text, leaving its
        // other fields alone. The reader has to return such a value unchanged.
        AppSettings::writeSetting(QStringLiteral("userCodes/1"), QStringLiteral("code"), QStringLiteral("PLAIN-CODE"));
        QCOMPARE(historyCodes(), QStringList{"PLAIN-CODE"});
    }

    void demoCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("sent");

        QTest::newRow("en") << "en_US" << "en" << kSigningSecret << true;
        QTest::newRow("ru") << "ru_RU" << "ru" << kSigningSecret << true;
        QTest::newRow("other language asks in English") << "de_DE" << "en" << kSigningSecret << true;
        // The request is still sent, signed with the wrong secret, so the body check in demoCode()
        // holds here too and only the reported result differs.
        QTest::newRow("wrong secret") << "en_US" << "en" << QString("WrongSigningSecret00000000000000") << false;
    }

    void demoCode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, lang);
        QFETCH(QString, secret);
        QFETCH(bool, sent);

        QLocale::setDefault(QLocale(locale));
        QVERIFY(AppSettings::instance()->setTestCodeSigningSecret(secret));
        QSignalSpy result(m_c.get(), &SettingsController::askTestCodeResult);
        const QString email = QStringLiteral("anna+vpn@example.com");
        m_c->askForTestCode(email);
        QTRY_COMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), sent);

        const RecordedRequest r = m_backend->requestsTo("/billing/demo.php").first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.queryValue("out"), QString("js"));
        QVERIFY(r.header("Content-Type").startsWith("text/javascript"));
        const QString body = QString::fromUtf8(r.body);
        // The signature is the MD5 of the unencoded address followed directly by the secret, in
        // hex, hence 32 characters. Hashing the percent-encoded address would give a different
        // value.
        const QString sig = QString::fromLatin1(
            QCryptographicHash::hash((email + secret).toUtf8(), QCryptographicHash::Md5).toHex());
        QCOMPARE(sig.size(), 32);
        // The plus sign must travel as %2B, because a bare plus in form data is read as a space;
        // the at sign becomes %40.
        QCOMPARE(body, QString("demo_mail=anna%2Bvpn%40example.com&lang=") + lang + "&sig=" + sig);
        QVERIFY(!m_messages->text().contains(secret));
    }

    void demoCodeWithoutSecret()
    {
        QSignalSpy result(m_c.get(), &SettingsController::askTestCodeResult);
        m_c->askForTestCode(QStringLiteral("anna@example.com"));
        // Compared without waiting: with no secret set, the refusal is emitted before
        // askForTestCode() returns. The pause that follows gives a stray request time to show up.
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), false);
        QTest::qWait(100);
        QCOMPARE(m_backend->countTo("/billing/demo.php"), 0);
    }
};

QTEST_GUILESS_MAIN(TestAccountCodes)
#include "tst_account_codes.moc"

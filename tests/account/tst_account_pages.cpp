/*
 * Runs a SettingsController against a fake backend and checks the tariff list it offers and the
 * web pages it opens. init() gives each test row a fresh AccountTestBed, start() builds the
 * controller on it and waits for the first answers, and cleanup() takes both down again. Links
 * opened with the https scheme are routed to a slot that collects them in m_opened, so a test
 * compares addresses instead of starting a browser. When no usable site can be chosen, nothing may
 * be opened and goToPageEmptyError has to be emitted.
 */
#include "accounttestbed.h"
#include "core/appsettings.h"
#include "fakebackend.h"
#include "backend/requests/geolocationrequest.h"
#include "backend/getrequest.h"
#include "core/settingscipher.h"
#include "account/settingscontroller.h"
#include "backend/requests/tariffsrequest.h"
#include "testenv.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace zvtest;

using PageOperation = std::function<void(SettingsController&)>;
// Lets a std::function travel through a QTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(PageOperation)

// Tariffs and the web-site pages, with the browser replaced by a URL handler.
class TestAccountPages : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name, so it has to stay a slot taking one QUrl, and a rename
    // must be repeated in initTestCase().
    void openedInBrowser(const QUrl& url) { m_opened << url.toString(); }

private:
    std::unique_ptr<AccountTestBed> m_bed;
    // Built from the links of m_bed, so it is released before the bed in cleanup().
    std::unique_ptr<SettingsController> m_c;
    QStringList m_opened;

    // A controller whose first answers (domain map, tariffs, address and country) are in.
    void start(const QString& locale, const std::function<void(FakeBackend&)>& prepare = {})
    {
        // The locale goes in before the controller is built, because the language it reports and
        // the site it picks follow from it.
        QLocale::setDefault(QLocale(locale));
        // The changed answers must be in place before construction, which is what sets off the
        // first requests.
        if (prepare)
            prepare(m_bed->backend);
        m_c = std::make_unique<SettingsController>(nullptr, m_bed->links.links());
        SettingsController* c = m_c.get();
        FakeBackend* b = &m_bed->backend;
        // The country request carries the address from the first answer, so its arrival means that
        // the address is already known. Arrival alone does not mean the reply was handled, hence
        // the checks that the requests have stopped running. Waiting here also runs the event
        // loop.
        QTest::qWaitFor([c, b] {
            return b->countTo("/api/geoip.php") == 1 && !c->tariffsRequest()->running()
                && !c->domainRequestObject()->running() && !c->geolocationRequest()->running();
        });
    }

private slots:
    void initTestCase()
    {
        // Without the registration this pointer type could not be carried by queued signals or
        // recorded by signal spies.
        qRegisterMetaType<QNetworkReply*>();
        SettingsCipher::initCrypto(QByteArray("tst_account_pages machine"));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openedInBrowser");
    }

    // The handler refers to this object, so it is taken out before the object goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void init()
    {
        m_bed = std::make_unique<AccountTestBed>();
        QVERIFY(m_bed->start());
        // The fallback host for a domain map that names no usable site. It differs from the hosts
        // in the maps, so a test can tell which one was used.
        AppSettings::instance()->setDefaultWebSiteHost(QStringLiteral("default.invalid"));
        // One test object serves all rows, so pages opened by an earlier row would otherwise still
        // be listed.
        m_opened.clear();
    }

    // Runs after a failed row too, so the next one does not inherit the locale. The controller
    // goes first, then the bed it works with.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        m_c.reset();
        m_bed.reset();
    }

    // The leading 0 is the demo entry, expected just for users who are not signed in. Russian has
    // its own prices, while German gets the same ones as English.
    void tariffs_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<int>>("prices");

        QTest::newRow("en, not signed in") << "en_US" << false << QList<int>{0, 4, 29, 99};
        QTest::newRow("ru, not signed in") << "ru_RU" << false << QList<int>{0, 299, 1990, 6990};
        QTest::newRow("en, signed in") << "en_US" << true << QList<int>{4, 29, 99};
        QTest::newRow("de, signed in") << "de_DE" << true << QList<int>{4, 29, 99};
    }

    void tariffs()
    {
        QFETCH(QString, locale);
        QFETCH(bool, signedIn);
        QFETCH(QList<int>, prices);

        start(locale);
        QCOMPARE(m_c->tariffRecords().size(), 3);
        // Written after the controller is up: tariffs() has to follow the sign-in state at the
        // time of the call. The three records stay the same, and the demo entry is added on top,
        // giving 4 entries when not signed in.
        AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), signedIn);
        const QVariantList list = m_c->tariffs();
        QCOMPARE(list.size(), prices.size());
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i).toMap().value("price").toInt(), prices.at(i));

        const QString lang = m_c->langName();
        QCOMPARE(lang, locale.left(2));
        // Index of the first paid tariff: 0 when signed in, 1 when the demo entry comes before it.
        int at = 0;
        if (!signedIn) {
            const QVariantMap demo = list.first().toMap();
            QCOMPARE(demo.value("days").toInt(), 1);
            QCOMPARE(demo.value("tittle").toString(), QString());
            QCOMPARE(demo.value("desc").toString(), QString());
            QCOMPARE(demo.value("banner").toString(), QString());
            QCOMPARE(demo.value("locale").toString(), lang);
            at = 1;
        }
        const QVariantMap month = list.at(at).toMap();
        // The texts are the same for each locale here, Russian included; what varies is the price
        // and the "locale" field.
        QCOMPARE(month.value("tittle").toString(), QString("1 month"));
        QCOMPARE(month.value("days").toInt(), 31);
        QCOMPARE(month.value("desc").toString(), QString("Thirty-one days of VPN"));
        QCOMPARE(month.value("banner").toString(), QString());
        QCOMPARE(month.value("locale").toString(), lang);
        QCOMPARE(list.at(at + 1).toMap().value("banner").toString(), QString("Best price"));
        QCOMPARE(list.at(at + 2).toMap().value("days").toInt(), 1830);   // from the second group
    }

    void pages_data()
    {
        QTest::addColumn<PageOperation>("open");
        QTest::addColumn<QString>("url");

        using Op = PageOperation;
        // The lambda is wrapped in Op because QTest compares the type of the value with the type
        // of the column, and a bare lambda has a type of its own.
        QTest::newRow("feedback") << Op([](SettingsController& c) { c.openChatInBrowser(); })
                                  << "https://zentrava.invalid/feedback/";
        QTest::newRow("help") << Op([](SettingsController& c) { c.openHelpLinkInBrowser(); })
                              << "https://zentrava.invalid/faq/";
        QTest::newRow("agreement") << Op([](SettingsController& c) { c.openTermsOfUseInBrowser(); })
                                   << "https://zentrava.invalid/docs/agreement/";
        // Without a number of days the payment call leads to the demo page, not to an order.
        QTest::newRow("demo") << Op([](SettingsController& c) { c.openPaymentInBrowser(); })
                              << "https://zentrava.invalid/demo/";
        // Length in days and the value expected after "choose=". 30 days matches no plan: the
        // order page still opens, with the value left empty.
        const QList<QPair<int, QString>> plans{{31, "2"}, {183, "4"}, {366, "5"}, {732, "6"},
                                               {1098, "7"}, {1830, "8"}, {30, ""}};
        for (const auto& plan : plans) {
            const int days = plan.first;
            // days is captured by value, since the operation runs long after this loop has ended.
            QTest::addRow("order %d days", days) << Op([days](SettingsController& c) { c.openPaymentInBrowser(days); })
                                                 << "https://zentrava.invalid/order/vpn/?choose=" + plan.second;
        }
    }

    void pages()
    {
        QFETCH(PageOperation, open);
        QFETCH(QString, url);

        start("en_US");
        // Created after start(), so it counts just what the operation itself emits.
        QSignalSpy empty(m_c.get(), &SettingsController::goToPageEmptyError);
        open(*m_c);
        // Comparing the whole list also catches a page that is opened twice.
        QCOMPARE(m_opened, QStringList{url});
        QVERIFY(empty.isEmpty());
    }

    void shareLink()
    {
        start("en_US");
        // Sharing puts the link on the clipboard and opens nothing.
        m_c->shareApplicationLink();
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://zentrava.invalid/vpn/windows/"));
        m_c->copyTextToClipboard(QStringLiteral("203.0.113.7"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("203.0.113.7"));
    }

    // The map is "key:host" pairs parted by semicolons. An entry for the language is used if there
    // is one, then one for the start country (DE in the fake answer), then "en", and at last the
    // default host.
    void siteChoice_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("domainMap");
        QTest::addColumn<QString>("url");   // empty: nothing opened, goToPageEmptyError

        QTest::newRow("by language") << "ru_RU" << QByteArray("ru:zentrava-ru.invalid;en:zentrava.invalid")
                                     << "https://zentrava-ru.invalid/faq/";
        // The map has no "en", so the German site is found through the country.
        QTest::newRow("by country") << "en_GB" << QByteArray("fr:fr.invalid;de:de-site.invalid")
                                    << "https://de-site.invalid/faq/";
        QTest::newRow("en last") << "ja_JP" << QByteArray("fr:fr.invalid;en:en-site.invalid")
                                 << "https://en-site.invalid/faq/";
        QTest::newRow("none: default site") << "en_US" << QByteArray("fr:fr.invalid") << "https://default.invalid/faq/";
        // An entry with an empty host counts as unusable, and so does one with more than a plain
        // host name, as in the next row. Both fall back to the default site.
        QTest::newRow("empty host: default site") << "en_US" << QByteArray("en:") << "https://default.invalid/faq/";
        QTest::newRow("host with a path: default site") << "en_US" << QByteArray("fr:fr.invalid;en:evil.invalid/x?y=1#")
                                                        << "https://default.invalid/faq/";
        // An empty answer leaves no map at all, and then even the default host is not used.
        QTest::newRow("no map") << "en_US" << QByteArray() << "";
    }

    void siteChoice()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, domainMap);
        QFETCH(QString, url);

        start(locale, [&](FakeBackend& b) {
            b.setAnswer(QStringLiteral("/api/domains/windows_km1.conf"), FakeAnswer::text(domainMap));
        });
        QSignalSpy empty(m_c.get(), &SettingsController::goToPageEmptyError);
        m_c->openHelpLinkInBrowser();
        if (url.isEmpty()) {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(empty.size(), 1);
        } else {
            QCOMPARE(m_opened, QStringList{url});
            QVERIFY(empty.isEmpty());
        }
    }

    // The body is not JSON, so the start country stays empty. The domain map did arrive, yet both
    // calls must refuse, which makes two signals.
    void noPageWithoutStartCountry()
    {
        start("en_US", [](FakeBackend& b) { b.setAnswer(QStringLiteral("/api/geoip.php"), FakeAnswer::text("busy")); });
        QSignalSpy empty(m_c.get(), &SettingsController::goToPageEmptyError);
        m_c->openPaymentInBrowser(31);
        m_c->shareApplicationLink();
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(empty.size(), 2);
    }

    void defaultSiteMustBePlain()
    {
        // Replaces the default from init(). The map below offers nothing for "en" or DE, so the
        // choice falls to this host, and its path makes it unusable.
        AppSettings::instance()->setDefaultWebSiteHost(QStringLiteral("evil.invalid/path"));
        start("en_US", [](FakeBackend& b) {
            b.setAnswer(QStringLiteral("/api/domains/windows_km1.conf"), FakeAnswer::text("fr:fr.invalid"));
        });
        QSignalSpy empty(m_c.get(), &SettingsController::goToPageEmptyError);
        m_c->openChatInBrowser();
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(empty.size(), 1);
    }
};

// The clipboard needs a GUI application object, so the guiless main would not do here.
QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"

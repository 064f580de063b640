/*
 * Feeds literal bodies and fixture files to the parsers of backend answers and compares the
 * resulting structs, lists and maps. Most tests are pairs: the function ending in _data fills a
 * table, and Qt Test runs its partner once per row, where QFETCH reads the columns by name and
 * type. The rows fix how the parsers treat bad input: they return empty lists, zeros, null dates
 * or false flags. The XML tests also hold the parsers to limits on depth and size, so that hostile
 * nesting cannot exhaust the stack.
 */
#include "backend/answerparsers.h"
#include "testenv.h"

#include <QFile>
#include <QTest>
#include <QThread>

class TestParsers : public QObject
{
    Q_OBJECT

private slots:
    void tariffsFixture()
    {
        QFile file(zvtest::fixturesDir() + "/backend/tariffs.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<Tariff> tariffs = parseTariffs(file.readAll());
        // This size check comes first because a failed QCOMPARE leaves the function, which keeps
        // the indexing below in range.
        QCOMPARE(tariffs.size(), 3);
        QCOMPARE(tariffs[0].days, 31);
        QCOMPARE(tariffs[0].prices[0], 299);
        QCOMPARE(tariffs[0].prices[1], 4);
        QCOMPARE(tariffs[0].title, QString("1 month"));
        QCOMPARE(tariffs[0].desc, QString("Thirty-one days of VPN"));
        QCOMPARE(tariffs[0].banner, QString());  // seven children: no banner
        QCOMPARE(tariffs[1].banner, QString("Best price"));
        QCOMPARE(tariffs[2].days, 1830);  // the second group follows the first
    }

    // The tag names in these rows are arbitrary, because values are found by position: the root's
    // children are groups, a group's children are tariffs, and a tariff's first child holds the
    // days.
    void tariffsEdges_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstDays");
        // An empty first group gives no tariffs at all, even though the second group here has
        // three entries.
        QTest::newRow("first group empty") << QByteArray("<t><a/><b><x><d>5</d></x><x><d>6</d></x><x/></b></t>") << 0 << 0;
        QTest::newRow("not xml") << QByteArray("<t><a>") << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        // An unreadable number does not drop the tariff; it stays in the list with 0 days.
        QTest::newRow("days not a number") << QByteArray("<t><a><x><d>many</d></x></a></t>") << 1 << 0;
        QTest::newRow("no second group") << QByteArray("<t><a><x><d>7</d></x></a></t>") << 1 << 7;
        QTest::newRow("missing positions") << QByteArray("<t><a><x/></a></t>") << 1 << 0;
    }
    void tariffsEdges()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(int, firstDays);
        const QList<Tariff> tariffs = parseTariffs(body);
        QCOMPARE(tariffs.size(), count);
        if (count > 0) {
            QCOMPARE(tariffs[0].days, firstDays);
            // No row supplies prices, so this shows that the third price exists and reads 0 when
            // its element is absent.
            QCOMPARE(tariffs[0].prices[2], 0);
            QCOMPARE(tariffs[0].banner, QString());
        }
    }

    void userCodes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("generated");
        // 1700000000 seconds is 2023-11-14 22:13:20 UTC. Adding the offset of 7200 seconds gives
        // 00:13:20 on the following day.
        const QDateTime at1700 = QDateTime(QDate(2023, 11, 15), QTime(0, 13, 20), Qt::OffsetFromUTC, 7200);
        QTest::newRow("seconds as text") << QByteArray(R"([{"code":"A","days":31,"generated":"1700000000"}])") << 1 << 31 << at1700;
        // Zero means no date, not the start of 1970.
        QTest::newRow("zero text") << QByteArray(R"([{"code":"A","days":31,"generated":"0"}])") << 1 << 31 << QDateTime();
        QTest::newRow("empty text") << QByteArray(R"([{"code":"A","generated":""}])") << 1 << 0 << QDateTime();
        // Two values are rejected in one row: 2.5 is not a whole number, so days becomes 0, and
        // generated counts only as text, so a JSON number leaves the date null.
        QTest::newRow("json number") << QByteArray(R"([{"code":"A","days":2.5,"generated":1700000000}])") << 1 << 0 << QDateTime();
        // 1e12 is whole but does not fit an int, so it becomes 0 and is not truncated.
        QTest::newRow("days out of range") << QByteArray(R"([{"code":"A","days":1e12}])") << 1 << 0 << QDateTime();
        QTest::newRow("object, not array") << QByteArray(R"({"code":"A"})") << 0 << 0 << QDateTime();
        QTest::newRow("malformed") << QByteArray("[{\"code\":") << 0 << 0 << QDateTime();
    }
    void userCodes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(int, days);
        QFETCH(QDateTime, generated);
        const QList<UserCode> codes = parseUserCodes(body);
        QCOMPARE(codes.size(), count);
        if (count == 0)
            return;
        QCOMPARE(codes[0].code, QString("A"));
        QCOMPARE(codes[0].days, days);
        QCOMPARE(codes[0].generated, generated);
        if (generated.isValid()) {
            // QDateTime equality compares moments in time and ignores the offset, so the offset
            // needs its own check.
            QCOMPARE(codes[0].generated.offsetFromUtc(), 7200);
            QCOMPARE(codes[0].generated.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
        }
        // No row contains an activation time, and a missing one must stay null.
        QVERIFY(codes[0].activated.isNull());
    }

    void codeCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<int>("sessions");
        QTest::newRow("ok") << QByteArray(R"({"result":"OK","time_remaining":86400,"session_count":3})") << "OK" << qint64(86400) << 3;
        // The result word keeps the case it was sent in. A fractional time becomes 0 instead of
        // being rounded, and the absent session count is 0 too.
        QTest::newRow("fraction") << QByteArray(R"({"result":"ok","time_remaining":1.5})") << "ok" << qint64(0) << 0;
        // Here a number sent as text is not converted, the reverse of the generated field in user
        // codes.
        QTest::newRow("text number") << QByteArray(R"({"result":"OK","time_remaining":"100"})") << "OK" << qint64(0) << 0;
        QTest::newRow("array") << QByteArray(R"(["OK"])") << "" << qint64(0) << 0;
        QTest::newRow("malformed") << QByteArray("{\"result\": \"O<xml><broken") << "" << qint64(0) << 0;
    }
    void codeCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(qint64, remaining);
        QFETCH(int, sessions);
        const CodeCheckAnswer answer = parseCodeCheck(body);
        QCOMPARE(answer.result, result);
        QCOMPARE(answer.timeRemaining, remaining);
        QCOMPARE(answer.sessionCount, sessions);
    }

    // The search ignores the case of the answer and finds the word inside longer text, but a space
    // within the word breaks the match.
    void statusWords()
    {
        QVERIFY(answerContains("ok", "OK"));
        QVERIFY(answerContains("xTooFastx", "TOOFAST"));
        QVERIFY(!answerContains("TOO FAST", "TOOFAST"));
        QVERIFY(!answerContains(QByteArray(), "OK"));
    }

    void demoAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sent");
        QTest::newRow("type") << QByteArray(R"({"type":"sent"})") << true;
        QTest::newRow("type null") << QByteArray(R"({"type":null})") << false;
        QTest::newRow("no type") << QByteArray(R"({"error":"x"})") << false;
        QTest::newRow("array") << QByteArray(R"([1])") << false;
        QTest::newRow("not json") << QByteArray("sent") << false;
    }
    void demoAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        // The expected warning has to be registered before the parser runs. Qt Test then fails the
        // row if the message does not appear, so the warnings are part of what is tested.
        if (body == "sent")
            QTest::ignoreMessage(QtWarningMsg, "Test code answer is not json.");
        if (body == "[1]")
            QTest::ignoreMessage(QtWarningMsg, "Test code answer is not an json object.");
        QCOMPARE(parseDemoAnswer(body), sent);
    }

    void geolocation_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("code");
        // First means first in sorted key order, since QJsonObject keeps its keys sorted: "a" wins
        // although "b" comes earlier in the text.
        QTest::newRow("first key wins") << QByteArray(R"({"b":["NL","Netherlands"],"a":["DE","Germany"]})") << true << "DE";
        // The entry needs both the code and the name; with the code alone the answer is invalid
        // and the code stays empty.
        QTest::newRow("short array") << QByteArray(R"({"a":["DE"]})") << false << "";
        QTest::newRow("no member") << QByteArray("{}") << false << "";
        QTest::newRow("not json") << QByteArray("DE") << false << "";
    }
    void geolocation()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, code);
        const GeolocationAnswer answer = parseGeolocation(body);
        QCOMPARE(answer.valid, valid);
        QCOMPARE(answer.countryCode, code);
    }

    void textAnswers()
    {
        // Only the text before the first semicolon is the address, so a leading semicolon gives an
        // empty string.
        QCOMPARE(parsePublicIp("203.0.113.7;DE;more"), QString("203.0.113.7"));
        QCOMPARE(parsePublicIp(";x"), QString());
        QCOMPARE(parsePublicIp(""), QString());
        // Empty pieces between semicolons are dropped, which leaves three countries from four
        // pieces.
        QCOMPARE(parseChameleonCountries("DE;NL;;FR"), QStringList({"DE", "NL", "FR"}));
        QCOMPARE(parseChameleonCountries(""), QStringList());
        QCOMPARE(parsePrivateIps(R"({"private_ips":["10.0.0.1","10.0.0.2"]})"), QStringList({"10.0.0.1", "10.0.0.2"}));
        QCOMPARE(parsePrivateIps("not json"), QStringList());
        // The value runs from after "auth=" to the semicolon, without the cookie's attributes.
        QCOMPARE(parseSessionCookie("auth=abc123; path=/"), QString("abc123"));
        QCOMPARE(parseSessionCookie(QByteArray()), QString());
    }

    void domainMap_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("hosts");
        // QMap orders by key, so en comes before ru whatever the order in the body, and the hosts
        // follow their keys.
        QTest::newRow("two") << QByteArray("ru:x.example;en:y.example") << QStringList{"en", "ru"} << QStringList{"y.example", "x.example"};
        QTest::newRow("further colon ignored") << QByteArray("ru:x.example:8080;") << QStringList{"ru"} << QStringList{"x.example"};
        // A bad entry is skipped alone; the entries after it are still read.
        QTest::newRow("no colon") << QByteArray("ru;en:y.example") << QStringList{"en"} << QStringList{"y.example"};
        QTest::newRow("empty host kept") << QByteArray("de:") << QStringList{"de"} << QStringList{""};
        // Both entries fail on their host: one contains a path and a query, the other a space. A
        // host that could change the meaning of a URL must not enter the map.
        QTest::newRow("url refused") << QByteArray("ru:evil.example/x?y;en:a b") << QStringList{} << QStringList{};
        QTest::newRow("user part refused") << QByteArray("ru:me@evil.example") << QStringList{} << QStringList{};
    }
    void domainMap()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, hosts);
        const QMap<QString, QString> map = parseDomainMap(body);
        QCOMPARE(map.keys(), keys);
        QCOMPARE(map.values(), hosts);
    }

    void pptpPass_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("three words") << QByteArray("OK pptp secret") << true << true << QByteArray("secret");
        // An accepted answer may lack the third word, so ok and hasPassword are separate: here the
        // first is true and the second false.
        QTest::newRow("two words") << QByteArray("OK pptp") << true << false << QByteArray();
        QTest::newRow("refused") << QByteArray("ERROR code") << false << false << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << false << QByteArray();
    }
    void pptpPass()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, hasPassword);
        QFETCH(QByteArray, password);
        const PptpPassAnswer answer = parsePptpPass(body);
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.hasPassword, hasPassword);
        QCOMPARE(answer.password, password);
    }

    void deepDocumentsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        // 3,100 levels in 9 KB overflow the 1 MiB main-thread stack of a Windows program;
        // 40,000 levels in 280 KB overflow any stack.
        auto nested = [](int levels) { return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels); };
        QTest::newRow("3100 levels") << nested(3100);
        QTest::newRow("40000 levels") << nested(40000);
        QTest::newRow("unclosed 40000 levels") << QByteArray("<a>").repeated(40000);
        // Just one level over the limit, so a check that is off by one shows here and not only
        // with huge inputs.
        QTest::newRow("one level too deep") << nested(maxXmlDepth + 1);
        // The spaces alone fill the size limit and the two tags add seven bytes, so the body is
        // too large while its nesting is only one level.
        QTest::newRow("oversized") << QByteArray("<s>") + QByteArray(int(maxXmlSize), ' ') + QByteArray("</s>");
        // Entities can nest elements where the markup shows none.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE s [<!ENTITY e \"<a><a></a></a>\">]><s>&e;</s>");
    }

    // What the shape check counts as nesting, and what it must pass over.
    void shapeCheckCounts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // These tags leave exactly one level free, so each row's inserted markup decides whether
        // the limit is passed.
        const QByteArray deepest = QByteArray("<a>").repeated(maxXmlDepth - 1);
        const QByteArray closing = QByteArray("</a>").repeated(maxXmlDepth - 1);
        // Both elements sit at the last allowed level, one after the other. The first must give
        // its level back, or the second would be refused.
        QTest::newRow("at the limit") << deepest + "<b/>" + "<b x='1'></b>" + closing << true;
        // b takes the last level and c goes one beyond it, which shows that a self-closing element
        // counts as a level too.
        QTest::newRow("one more") << deepest + "<b><c/></b>" + closing << false;
        QTest::newRow("comment") << deepest + "<!-- <b><c><d> -->" + closing << true;
        QTest::newRow("cdata") << deepest + "<![CDATA[<b><c>]]>" + closing << true;
        // An instruction ends at ?> and not at the first >, so the b inside it is not an element.
        QTest::newRow("instruction") << "<?xml version=\"1.0\"?>" + deepest + "<?p <b>?>" + closing << true;
        // A > or /> inside quotes, single or double, does not end the tag. The real end is the
        // last />, so b closes itself at the limit.
        QTest::newRow("quoted > and />") << deepest + "<b x=\"/>\" y='>'/>" + closing << true;
        // The quoted > must not hide that b stays open: c then lies one level too deep.
        QTest::newRow("quoted > opens") << deepest + "<b x=\">\"><c/></b>" + closing << false;
    }
    void shapeCheckCounts()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QCOMPARE(xmlShapeError(body).isEmpty(), accepted);
    }
    void deepDocumentsRefused()
    {
        QFETCH(QByteArray, body);
        // Both parsers on a thread with the stack Windows gives a program's main thread.
        int tariffs = -1;
        ServerListCheck check;
        check.usable = true;
        QThread* worker = QThread::create([&] {
            tariffs = parseTariffs(body).size();
            check = checkServerList(body);
        });
        // The size takes effect only when set before start. A parser that recursed too far here
        // would crash the whole test program, not just fail a check.
        worker->setStackSize(1024 * 1024);
        worker->start();
        // The lambda writes to this function's locals by reference, so they may be read only after
        // the thread has ended.
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(tariffs, 0);
        QVERIFY(!check.usable);
        QVERIFY(!check.error.isEmpty());
        // Exactly maxXmlDepth levels are still accepted, so the refusals above do not come from a
        // limit that is too strict.
        QVERIFY(xmlShapeError(QByteArray("<a>").repeated(maxXmlDepth) + QByteArray("</a>").repeated(maxXmlDepth)).isEmpty());
    }

    void serverList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("servers");
        QFile file(zvtest::fixturesDir() + "/backend/serverlist.xml");
        file.open(QIODevice::ReadOnly);
        QTest::newRow("fixture") << file.readAll() << true << 2;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("expiry text") << QByteArray("Your code is already expired") << false << 0;
        // A well-formed list is still unusable when no server offers OpenVPN.
        QTest::newRow("no openvpn") << QByteArray("<s><x><services><l2tp/></services></x></s>") << false << 0;
        // The OpenVPN entries come before the cut, yet the count must be 0: a broken document
        // yields no partial result.
        QTest::newRow("truncated") << QByteArray("<s><x><services><ovpn_tcp/><ovpn_udp/>") << false << 0;
    }
    void serverList()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, usable);
        QFETCH(int, servers);
        const ServerListCheck check = checkServerList(body);
        QCOMPARE(check.usable, usable);
        QCOMPARE(check.openVpnServers, servers);
        // The error text is empty exactly when the list is usable, so a refusal always carries a
        // reason.
        QCOMPARE(check.error.isEmpty(), usable);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestParsers)
#include "tst_backend_parsers.moc"

#include "backend/requests/apikeyrequest.h"
#include "core/appsettings.h"
#include "backend/requests/chameleonconfigrequest.h"
#include "backend/requests/changecodeauthrequest.h"
#include "backend/requests/checktestcoderequest.h"
#include "backend/requests/configziprequest.h"
#include "fakebackend.h"
#include "fakehttpproxy.h"
#include "fakesocks5proxy.h"
#include "backend/requests/geolocationrequest.h"
#include "backend/getrequest.h"
#include "backend/requests/gettestcoderequest.h"
#include "backend/requests/openvpnauthrequest.h"
#include "backend/postrequest.h"
#include "backend/requests/publiciprequest.h"
#include "backend/requestmanager.h"
#include "backend/requests/restorecoderequest.h"
#include "backend/requests/serverlistrequest.h"
#include "backend/requests/setopeniprequest.h"
#include "core/settingscipher.h"
#include "backend/requests/statisticsrequest.h"
#include "backend/requests/tariffsrequest.h"
#include "testenv.h"

#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <memory>
#include <time.h>

using namespace zvtest;

namespace {

// Sends the request and waits until the transfer is over; returns the body of a good answer.
QByteArray sendAndWait(Request* request, int timeoutMs = 10000, bool* ok = nullptr)
{
    // The lambda below writes to these two locals by reference. That holds because this function
    // doesn't return before the event loop has run and the connection has been cut again.
    QByteArray body;
    bool good = false;
    // The body has to be read while the signal is handled, since readAll() drains the reply. If
    // the signal came more than once, the last body would win.
    auto c1 = QObject::connect(request, &Request::responceReceived, request, [&](QNetworkReply* reply) {
        body = reply->readAll();
        good = true;
    });
    // The spy is attached before send(), and its wait() runs the event loop that the network code
    // needs. After timeoutMs it gives up without failing the test, so callers judge the result by
    // ok, the body or their own spies.
    QSignalSpy cleaned(request, &Request::cleaned);
    request->send();
    cleaned.wait(timeoutMs);
    // Callers send the same request object again, as secondSendWhileRunning() and throughProxies()
    // do. A connection left in place would then write into locals of a call that has already
    // returned.
    QObject::disconnect(c1);
    if (ok)
        *ok = good;
    return body;
}

// Changes the zone of the whole process. tzset() makes the C library read TZ again; without it,
// time functions could go on using the zone they had loaded before.
void setTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Accepts TLS connections and counts the HTTP requests that arrive decrypted.
class TlsServer : public QTcpServer
{
public:
    // Expects PEM files, the default encoding of both Qt classes. The key is read as RSA, which
    // matches the rsa:2048 key that tlsErrorsAreNeverIgnored() has openssl generate.
    TlsServer(const QString& certFile, const QString& keyFile)
    {
        QFile cert(certFile), key(keyFile);
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        m_cert = QSslCertificate(cert.readAll());
        m_key = QSslKey(key.readAll(), QSsl::Rsa);
    }
    // Stays at zero when a client breaks off during the handshake, because readyRead on the
    // encrypted socket announces decrypted data.
    int requestsRead = 0;

protected:
    // Takes over the raw descriptor instead of queuing a plain QTcpSocket, so
    // nextPendingConnection() has nothing to hand out here. The server is the socket's parent and
    // deletes it at the end.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_cert);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("HTTP/1.1"))
                ++requestsRead;
        });
        // The certificate and key must be set by now, as the server side presents them during the
        // handshake that this call begins.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_cert;
    QSslKey m_key;
};

} // namespace

class TestRequests : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<FakeBackend> m_backend;

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariant values, so the pointer type carried by
        // responceReceived has to be known to the meta type system before the first spy is made.
        qRegisterMetaType<QNetworkReply*>();
        // Done once, before throughProxies() stores a proxy login and password in AppSettings.
        SettingsCipher::initCrypto(QByteArray("tst_backend_requests machine"));
    }

    // A failed start() makes Qt Test skip the test function, so no test body runs against a
    // backend that isn't listening.
    void init()
    {
        m_dir = std::make_unique<TestWorkDir>();
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
    }

    // Undoes init() in reverse order: the backend goes first, while the work directory still
    // exists.
    void cleanup()
    {
        m_backend.reset();
        m_dir.reset();
    }

    // What each request puts on the wire, byte for byte.
    void wire_data()
    {
        // The name column picks the branch in wire() that builds the request; the other columns
        // are compared with the recorded request. An empty cookie or contentType means that the
        // header is missing or blank.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rawQuery");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray form = "application/x-www-form-urlencoded";
        // The body is form encoded, with "@" as %40, yet this request declares text/javascript.
        // The other rows with a body expect the form type.
        QTest::newRow("demo") << "demo" << QByteArray("POST") << "/billing/demo.php" << "out=js"
                              << QByteArray("demo_mail=a%40b.example&lang=ru&sig=0123abcd") << QByteArray() << QByteArray("text/javascript");
        QTest::newRow("codes list") << "codes" << QByteArray("POST") << "/api/get_codes.php" << "out=js"
                                    << QByteArray("email=a%40b.example&key=K%2B1") << QByteArray() << form;
        QTest::newRow("restore") << "restore" << QByteArray("POST") << "/api/confirmation.php" << ""
                                 << QByteArray("email=a%40b.example") << QByteArray() << form;
        // Parameters stand in key order: code, email, out. wire() passes the address first and the
        // code second, so the order of the setter's arguments doesn't show on the wire.
        QTest::newRow("key") << "key" << QByteArray("POST") << "/api/new_key.php" << ""
                             << QByteArray("code=246810&email=a%40b.example&out=xml") << QByteArray() << form;
        // The query holds a bare flag without "=", and the code travels in the body. Its "&"
        // becomes %26, so that ZV-1&2 stays one value instead of ending at ZV-1.
        QTest::newRow("code check") << "check" << QByteArray("POST") << "/api/vpn_check_code.php" << "count_sessions&out=js"
                                    << QByteArray("code=ZV-1%262") << QByteArray() << form;
        QTest::newRow("archive") << "zip" << QByteArray("POST") << "/api/vpn_get_config.php" << ""
                                 << QByteArray("code=ZV-1%262") << QByteArray() << form;
        QTest::newRow("server list") << "servers" << QByteArray("GET") << "/api/serverlist.php" << "code=ZV-1%262&out=xml"
                                     << QByteArray() << QByteArray() << QByteArray();
        // Here out comes before lang, so this query does not follow the key order seen in the form
        // bodies.
        QTest::newRow("tariffs") << "tariffs" << QByteArray("GET") << "/api/tariffs.php" << "out=xml&lang=ru"
                                 << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("chameleon") << "chameleon" << QByteArray("GET") << "/api/chameleon.conf" << ""
                                   << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("public ip") << "myip" << QByteArray("GET") << "/api/myip.php" << ""
                                   << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("geolocation") << "geo" << QByteArray("GET") << "/api/geoip.php" << "ip=203.0.113.7&out=js"
                                     << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("domain map") << "domains" << QByteArray("GET") << "/api/domains/windows_km1.conf" << ""
                                    << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("get pptp pass") << "getpass" << QByteArray("POST") << "/api/pptp.php" << ""
                                       << QByteArray("code=ZV-1%262") << QByteArray() << form;
        // The space is sent as %20, not as "+". wire() sets pass before code, but code comes first
        // in the body.
        QTest::newRow("set pptp pass") << "setpass" << QByteArray("POST") << "/api/setpass.php" << ""
                                       << QByteArray("code=ZV-1%262&pass=p%20w") << QByteArray() << form;
        // The same code appears in two forms: percent-encoded in the body and raw in the cookie,
        // where "&" has no special meaning. The cookie also ends with a separator after its last
        // item.
        QTest::newRow("in-tunnel auth") << "auth" << QByteArray("POST") << "/api.php" << ""
                                        << QByteArray("action=set&c=ZV-1%262") << QByteArray("auth=ZV-1&2;path=/;") << form;
        QTest::newRow("statistics") << "stat" << QByteArray("GET") << "/api.php" << "action=stat&out=js"
                                    << QByteArray() << QByteArray("auth=session-1;path=/;") << QByteArray();
        QTest::newRow("set ip") << "setip" << QByteArray("POST") << "/api.php" << "action=set"
                                << QByteArray("chain=snat&dst=0.0.0.0%2F0&to=10.8.0.10") << QByteArray("auth=session-1;path=/;") << form;
    }
    void wire()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, rawQuery);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, cookie);
        QFETCH(QByteArray, contentType);

        // The expected paths begin with a single slash, so each request class given this base has
        // to avoid a doubled one when it appends its own path.
        const QString base = m_backend->baseAddress() + "/";  // a trailing slash is tolerated
        // Contains "&" on purpose: a missing encoding step would split the value in two and change
        // the expected body or query.
        const QString code = "ZV-1&2";
        std::unique_ptr<Request> request;
        if (name == "demo") {
            auto* r = new CheckTestCodeRequest(base);
            r->setData("a@b.example", "0123abcd", "ru");
            request.reset(r);
        } else if (name == "codes") {
            auto* r = new GetTestCodeRequest(base);
            r->setData("a@b.example", "K+1");
            request.reset(r);
        } else if (name == "restore") {
            auto* r = new RestoreCodeRequest(base);
            r->setEmail("a@b.example");
            QVERIFY(!r->retryOnError());
            request.reset(r);
        } else if (name == "key") {
            auto* r = new ApiKeyRequest(base);
            r->setData("a@b.example", "246810");
            request.reset(r);
        } else if (name == "check") {
            auto* r = new ChangeCodeAuthRequest(base);
            r->setCode(code);
            request.reset(r);
        } else if (name == "zip") {
            auto* r = new ConfigZipRequest(base);
            r->setCode(code);
            request.reset(r);
        } else if (name == "servers") {
            auto* r = new ServerListRequest(base);
            r->setCode(code);
            request.reset(r);
        } else if (name == "tariffs") {
            request.reset(new TariffsRequest(base));
        } else if (name == "chameleon") {
            request.reset(new ChameleonConfigRequest(base));
        } else if (name == "myip") {
            request.reset(new PublicIpRequest(base));
        } else if (name == "geo") {
            auto* r = new GeolocationRequest(base);
            r->setIp("203.0.113.7");
            request.reset(r);
        } else if (name == "domains") {
            // Plain GetRequest and PostRequest take a full address. This one relies on the slash
            // at the end of base, while the two PostRequest branches below start from the bare
            // address and add their own.
            request.reset(new GetRequest(base + "api/domains/windows_km1.conf"));
        } else if (name == "getpass") {
            auto* r = new PostRequest(m_backend->baseAddress() + "/api/pptp.php");
            r->setFormItem("code", code);
            request.reset(r);
        } else if (name == "setpass") {
            auto* r = new PostRequest(m_backend->baseAddress() + "/api/setpass.php");
            r->setFormItem("pass", "p w");
            r->setFormItem("code", code);
            request.reset(r);
        } else if (name == "auth") {
            auto* r = new OpenVpnAuthRequest(base);
            r->setCode(code);
            request.reset(r);
        } else if (name == "stat") {
            auto* r = new StatisticsRequest(base);
            r->setAuthCookie("session-1");
            request.reset(r);
        } else if (name == "setip") {
            auto* r = new SetOpenIpRequest(base);
            r->setAuthCookie("session-1");
            r->setTo("10.8.0.10");
            QCOMPARE(r->to(), QString("10.8.0.10"));
            request.reset(r);
        }
        // Catches a row whose name matches no branch above; the pointer would still be null and
        // the next line would dereference it.
        QVERIFY(request);
        // The restore request is the one in this table that doesn't retry by default; all other
        // rows must report true.
        QVERIFY(request->retryOnError() == (name != "restore"));
        sendAndWait(request.get());

        // Exactly one entry means that the good answer led to no resend, and it makes first()
        // below the request under test.
        QCOMPARE(m_backend->requests().size(), 1);
        const RecordedRequest seen = m_backend->requests().first();
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.path, path);
        QCOMPARE(seen.rawQuery, rawQuery);
        QCOMPARE(seen.body, body);
        QCOMPARE(seen.header("cookie"), cookie);
        QCOMPARE(seen.header("content-type"), contentType);
        QCOMPARE(seen.userAgent(), userAgent());
    }

    void joinRules()
    {
        QCOMPARE(Request::joinParameters({}, "&", false, true), QString());
        // QCOMPARE treats a null and an empty string as equal, so the null state needs a check of
        // its own.
        QVERIFY(Request::joinParameters({}, "&", false, true).isNull());
        // Items come out in key order although b is given first. With this pair of flags, "+"
        // becomes %2B and "&" becomes %26, and no separator follows the last item.
        QCOMPARE(Request::joinParameters({{"b", 2}, {"a", "1+1&2"}}, "&", false, true), QString("a=1%2B1%262&b=2"));
        // The flags are swapped to give the cookie form: the slash stays unencoded and a ";"
        // closes the list.
        QCOMPARE(Request::joinParameters({{"auth", "X"}, {"path", "/"}}, ";", true, false), QString("auth=X;path=/;"));
    }

    void queryAndCookieEdges()
    {
        GetRequest plain(m_backend->baseAddress() + "/api/myip.php");
        sendAndWait(&plain);
        GetRequest fixedQuery(m_backend->baseAddress() + "/api/tariffs.php?out=xml");
        fixedQuery.setQueryItem("x", "1");
        fixedQuery.setCookie("a", 1);
        sendAndWait(&fixedQuery);
        PostRequest form(m_backend->baseAddress() + "/api/setpass.php");
        form.setFormItem("v", "1+1&2");
        // A line break copied as it is would end the Cookie header and start another one. The
        // expected result is the value with CR and LF removed and the rest kept, as the checks at
        // the end show.
        form.setCookie("auth", "bad\r\nX-Injected: 1");
        sendAndWait(&form);

        const auto log = m_backend->requests();
        QCOMPARE(log.size(), 3);
        // A request without parameters must have an empty query and send no Cookie header at all,
        // which is why the header map is searched instead of comparing a value.
        QCOMPARE(log[0].rawQuery, QString());
        QVERIFY(!log[0].headers.contains("cookie"));
        QCOMPARE(log[1].rawQuery, QString("out=xml?x=1"));  // the joined query after a second "?"
        QCOMPARE(log[1].header("cookie"), QByteArray("a=1;"));
        QCOMPARE(log[2].body, QByteArray("v=1%2B1%262"));
        QCOMPARE(log[2].header("cookie"), QByteArray("auth=badX-Injected: 1;"));  // stays one header
        QVERIFY(!log[2].headers.contains("x-injected"));
    }

    void userAgentText_data()
    {
        // None of these zones observes daylight saving time now, so the expected offsets hold on
        // whatever day the test runs.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("offset");
        QTest::newRow("utc") << QByteArray("UTC") << "+0000";
        QTest::newRow("east 3") << QByteArray("Europe/Moscow") << "+0300";
        QTest::newRow("east 9") << QByteArray("Asia/Tokyo") << "+0900";
        QTest::newRow("east 10") << QByteArray("Australia/Brisbane") << "+1000";
        // The offset text carries whole hours: 5 hours 30 minutes east gives +0500, with the half
        // hour dropped.
        QTest::newRow("east 5:30") << QByteArray("Asia/Kolkata") << "+0500";
        QTest::newRow("west 5") << QByteArray("America/Bogota") << "-0500";
    }
    void userAgentText()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, offset);
        // The zone is changed just around the userAgent() call and put back before the first
        // comparison, because a failing QCOMPARE returns at once and would leave the wrong zone to
        // later tests.
        const QByteArray previous = qgetenv("TZ");
        setTimeZone(zone);
        const QString agent = userAgent();
        setTimeZone(previous);
        const QString language = uiLanguage();
        // The language fills both %1 places. The three-argument arg() replaces all markers in one
        // pass, so a percent sign inside a value can't be taken for another marker.
        QCOMPARE(agent, QString("VOROdo/2.0 (h-%1; Windows NT %2; %1; %3) OpenVPN/2.3.15")
                            .arg(language, QSysInfo::kernelVersion(), offset));
        // The argument is in seconds east of UTC: 11 * 3600 = 39600 gives +1100, and zero takes a
        // plus sign.
        QCOMPARE(utcOffsetText(11 * 3600), QString("+1100"));
        QCOMPARE(utcOffsetText(0), QString("+0000"));
    }

    void secondSendWhileRunning()
    {
        // Same parameters: nothing new is sent.
        m_backend->setFault("/api/myip.php", FakeFault{FakeFault::Delay, 0, 300});
        // The 300 ms delay set above keeps the first transfer open, so that the second send()
        // surely meets a running request.
        PublicIpRequest same(m_backend->baseAddress());
        QSignalSpy answers(&same, &Request::responceReceived);
        same.send();
        QVERIFY(same.running());
        same.send();
        // Creating this spy after both sends misses nothing, as signals of the delayed transfer
        // arrive once wait() runs the event loop.
        QSignalSpy cleaned(&same, &Request::cleaned);
        QVERIFY(cleaned.wait(5000));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(m_backend->countTo("/api/myip.php"), 1);
        QVERIFY(!same.running());
        // After the transfer ended a send starts a new one.
        sendAndWait(&same);
        QCOMPARE(m_backend->countTo("/api/myip.php"), 2);

        // Changed parameters: the latest win and only their answer is reported.
        m_backend->setHandler("/api/geoip.php", [](const RecordedRequest& r) {
            // The answer repeats the requested ip, which shows which request it belongs to. The
            // first one takes 600 ms and the second 50 ms, so they finish in the opposite order to
            // the one in which they were sent.
            FakeAnswer a = FakeAnswer::text(r.queryValue("ip").toUtf8());
            a.delayMs = r.queryValue("ip") == "1.1.1.1" ? 600 : 50;
            return a;
        });
        GeolocationRequest geo(m_backend->baseAddress());
        QStringList reported;
        connect(&geo, &Request::responceReceived, this, [&](QNetworkReply* r) { reported << r->readAll(); });
        geo.setIp("1.1.1.1");
        geo.send();
        // Waits until the backend has the first request. Otherwise the change of ip could come
        // before anything was sent, and there would be no older answer to suppress.
        QTRY_COMPARE(m_backend->countTo("/api/geoip.php"), 1);
        geo.setIp("2.2.2.2");
        geo.send();
        QTRY_COMPARE(reported, QStringList({"2.2.2.2"}));
        // 800 ms is longer than the 600 ms delay of the first answer, so a wrongly reported one
        // would be in the list by the next line.
        QTest::qWait(800);  // the first answer arrives late and must stay unreported
        QCOMPARE(reported, QStringList({"2.2.2.2"}));
        QVERIFY(!geo.running());
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("http 500") << int(FakeFault::Status);
        QTest::newRow("connection dropped") << int(FakeFault::Drop);
        QTest::newRow("time-out") << int(FakeFault::Delay);
        QTest::newRow("oversized") << int(FakeFault::OversizedBody);
    }
    void failuresAreReported()
    {
        QFETCH(int, kind);
        FakeFault fault;
        fault.kind = FakeFault::Kind(kind);
        // 3000 ms is ten times the transfer time-out of 300 ms set below, so the time-out row ends
        // by the client's limit and not by a slow answer.
        fault.delayMs = kind == FakeFault::Delay ? 3000 : 0;
        // 4 MiB against the 1 MiB limit set on the request below, which ends the oversized row
        // with AnswerTooLargeError.
        fault.oversizedBytes = 4 * 1024 * 1024;
        m_backend->setFault("/api/chameleon.conf", fault);
        ChameleonConfigRequest request(m_backend->baseAddress());
        request.setRetryOnError(false);
        request.setTransferTimeout(300);
        request.setMaxAnswerSize(1024 * 1024);
        QSignalSpy errors(&request, &Request::errorOccured);
        QSignalSpy answers(&request, &Request::responceReceived);
        sendAndWait(&request);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(answers.size(), 0);
        QVERIFY(request.lastError() != 0);
        if (kind == FakeFault::OversizedBody)
            QCOMPARE(request.lastError(), int(Request::AnswerTooLargeError));
        // takeErrorString() hands the text over and clears it, so the order matters:
        // lastErrorString() must be empty afterwards.
        QVERIFY(!request.takeErrorString().isEmpty());
        QVERIFY(request.lastErrorString().isEmpty());
        // Qt itself resends once when a fresh connection closes unanswered; nothing more follows.
        const int sent = m_backend->countTo("/api/chameleon.conf");
        QVERIFY(sent <= (kind == FakeFault::Drop ? 2 : 1));
        QTest::qWait(300);
        QCOMPARE(m_backend->countTo("/api/chameleon.conf"), sent);
    }

    void retriesAreSpaced()
    {
        FakeFault fault{FakeFault::Status, 503};
        fault.times = 3;
        m_backend->setFault("/api/tariffs.php", fault);
        TariffsRequest request(m_backend->baseAddress());
        request.setRetryInterval(200);
        QSignalSpy errors(&request, &Request::errorOccured);
        QSignalSpy answers(&request, &Request::responceReceived);
        QElapsedTimer clock;
        clock.start();
        request.send();
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 20000);
        QCOMPARE(errors.size(), 3);
        QCOMPARE(m_backend->countTo("/api/tariffs.php"), 4);
        QVERIFY(clock.elapsed() >= 3 * 200);
        TariffsRequest fresh(m_backend->baseAddress());
        QCOMPARE(fresh.retryInterval(), 2000);
    }

    void errorStatusLogsNoQuery()
    {
        // Qt's error text for an error status names the whole address, query and all.
        m_backend->setFault("/api/openvpn_auth.php", FakeFault{FakeFault::Status, 404});
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            messages << m;
        });
        GetRequest request(m_backend->baseAddress() + "/api/openvpn_auth.php");
        request.setQueryItem("code", "987654321098765");
        request.setRetryOnError(false);
        QSignalSpy errors(&request, &Request::errorOccured);
        request.send();
        const bool failed = errors.wait(5000);
        qInstallMessageHandler(previous);
        QVERIFY(failed);
        QVERIFY2(request.lastErrorString().contains("/api/openvpn_auth.php"), qPrintable(request.lastErrorString()));
        QVERIFY(!request.lastErrorString().contains("987654321098765"));
        QVERIFY(!messages.isEmpty());
        for (const QString& m : qAsConst(messages))
            QVERIFY2(!m.contains("987654321098765") && !m.contains("code=") && !m.contains("not permitted"),
                     qPrintable(m));
        QCOMPARE(Request::withoutQuery("Error transferring https://h.invalid/a?code=1&x=2 - server replied: Not Found",
                                       QUrl("https://other.invalid/")),
                 QString("Error transferring https://h.invalid/a - server replied: Not Found"));
        // Every form the address may be written in loses its query, and building them warns of nothing.
        messages.clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
        const QUrl spaced("https://h.invalid/a%20b/%C3%A9?code=1%202&x=%41");
        const QString decoded = Request::withoutQuery("at https://h.invalid/a b/\u00e9?code=1 2&x=A", spaced);
        const QString encoded = Request::withoutQuery("at " + spaced.toString(QUrl::FullyEncoded), spaced);
        qInstallMessageHandler(previous);
        QCOMPARE(messages, QStringList());
        QCOMPARE(decoded, QString::fromUtf8("at https://h.invalid/a b/\u00e9"));
        QCOMPARE(encoded, decoded);
    }

    void slowFailuresBackOff()
    {
        // Time-outs wait twice as long each time (up to the cap); an error status keeps the spacing.
        FakeFault slow{FakeFault::Delay, 0, 3000};
        m_backend->setFault("/api/chameleon.conf", slow);
        m_backend->setFault("/api/tariffs.php", FakeFault{FakeFault::Status, 503});
        ChameleonConfigRequest timedOut(m_backend->baseAddress());
        TariffsRequest refused(m_backend->baseAddress());
        QList<int> slowSpacing, statusSpacing;
        for (auto* r : {static_cast<Request*>(&timedOut), static_cast<Request*>(&refused)}) {
            r->setTransferTimeout(100);
            r->setRetryInterval(50);
            // Both requests run at the same time, and each writes to its own list, so the growing
            // waits of one can't disturb the fixed spacing of the other.
            QList<int>* record = r == &timedOut ? &slowSpacing : &statusSpacing;
            // The resend is scheduled right after the error is reported.
            connect(r, &Request::errorOccured, r, [r, record] {
                // A zero timer runs once control is back in the event loop, after the resend has
                // been scheduled. Reading the interval directly in the slot would be too early.
                QTimer::singleShot(0, r, [r, record] { record->append(r->pendingRetryInterval()); });
            });
            r->send();
        }
        QTRY_VERIFY_WITH_TIMEOUT(slowSpacing.size() >= 4 && statusSpacing.size() >= 4, 15000);
        // The wait starts at the set interval of 50 ms and doubles with each time-out: 50, 100,
        // 200, 400. A list may hold more entries by now, hence the comparison of the first four.
        QCOMPARE(slowSpacing.mid(0, 4), QList<int>({50, 100, 200, 400}));
        QCOMPARE(statusSpacing.mid(0, 4), QList<int>({50, 50, 50, 50}));
    }

    void tlsErrorsAreNeverIgnored()
    {
        // A TLS server on 127.0.0.1 with a throwaway self-signed certificate nobody trusts.
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir->path());
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                                  "-days", "1", "-keyout", "key.pem", "-out", "cert.pem"});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        TlsServer server(m_dir->filePath("cert.pem"), m_dir->filePath("key.pem"));
        // Port 0 lets the system choose a free port, which is read back for the address below.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QString address = QString("https://127.0.0.1:%1").arg(server.serverPort());

        // GET reports the TLS errors and again the failed transfer; POST only the failure.
        ChameleonConfigRequest get(address);
        get.setRetryOnError(false);
        QSignalSpy getErrors(&get, &Request::errorOccured);
        QSignalSpy getAnswers(&get, &Request::responceReceived);
        sendAndWait(&get);
        QCOMPARE(getErrors.size(), 2);
        QCOMPARE(getAnswers.size(), 0);

        ChangeCodeAuthRequest post(address);
        post.setRetryOnError(false);
        // Gives the POST a body, so that a client which went on after the certificate error would
        // have something to deliver and raise requestsRead.
        post.setCode("202600001234");
        QSignalSpy postErrors(&post, &Request::errorOccured);
        QSignalSpy postAnswers(&post, &Request::responceReceived);
        sendAndWait(&post);
        QCOMPARE(postErrors.size(), 1);
        QCOMPARE(postAnswers.size(), 0);
        QCOMPARE(server.requestsRead, 0);  // nothing reached the untrusted peer
    }

    void throughProxies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("auth");
        QTest::newRow("http") << int(Zentrava::HTTP) << false;
        QTest::newRow("http with login") << int(Zentrava::HTTP) << true;
        QTest::newRow("socks5") << int(Zentrava::SOCKS5) << false;
        QTest::newRow("socks5 with login") << int(Zentrava::SOCKS5) << true;
    }
    // Sends one request twice: first with a proxy that is enabled but not marked valid, then with
    // the mark set. The second result shows that proxy settings are read at each send, not when
    // the request is built.
    void throughProxies()
    {
        QFETCH(int, type);
        QFETCH(bool, auth);
        FakeHttpProxy httpProxy;
        FakeSocks5Proxy socksProxy;
        QVERIFY(httpProxy.start());
        QVERIFY(socksProxy.start());
        if (auth) {
            httpProxy.requireCredentials("proxyuser", "proxy pass");
            socksProxy.requireCredentials("proxyuser", "proxy pass");
        }
        AppSettings* settings = AppSettings::instance();
        settings->setProxyType(Zentrava::ProxyType(type));
        settings->setProxyHost("127.0.0.1");
        // Both fake proxies are listening in every row; the port decides which of them the request
        // can reach.
        settings->setProxyPort(type == Zentrava::HTTP ? httpProxy.port() : socksProxy.port());
        settings->setEnableProxy(true);
        settings->setProxyEnableAuth(auth);
        settings->setProxyAuthLogin("proxyuser");
        settings->setProxyAuthPwd("proxy pass");

        // Enabled but not valid: straight to the backend.
        ChangeCodeAuthRequest request(m_backend->baseAddress());
        request.setCode("202600001234");
        bool ok = false;
        sendAndWait(&request, 10000, &ok);
        QVERIFY(ok);
        // The sum covers both proxies at once: zero means that neither saw the first transfer.
        QCOMPARE(httpProxy.forwarded() + socksProxy.connections(), 0);

        settings->setProxyIsValid(true);
        const QByteArray body = sendAndWait(&request, 10000, &ok);
        QVERIFY(ok);
        QVERIFY(body.contains("\"result\":\"OK\""));
        // One direct request and one through the proxy. Both must end at the same backend, and the
        // form value must arrive unchanged.
        QCOMPARE(m_backend->countTo("/api/vpn_check_code.php"), 2);
        QCOMPARE(m_backend->requests().last().formValue("code"), QString("202600001234"));
        if (type == Zentrava::HTTP) {
            QCOMPARE(httpProxy.forwarded(), 1);  // with a login, only the right credentials pass
        } else {
            QCOMPARE(socksProxy.connections(), 1);
            if (auth)
                QCOMPARE(socksProxy.lastUser(), QString("proxyuser"));
        }
    }

    void requestManagerForgetsDestroyedRequests()
    {
        // This request isn't sent, so nothing has to listen at the address. It is a plain pointer
        // because the test itself decides when the object dies.
        auto* request = new PostRequest("http://127.0.0.1:1/x");
        RequestManager::instance()->addRequest("tst_entry", request);
        QCOMPARE(RequestManager::instance()->request("tst_entry"), request);
        QVERIFY(RequestManager::instance()->requests().value("tst_entry").value<QObject*>() == request);
        // The entry must disappear through the deletion alone, as no call removes it from the
        // manager. A leftover entry would hold a dangling pointer.
        delete request;
        QVERIFY(!RequestManager::instance()->requests().contains("tst_entry"));
    }
};

// Supplies a QCoreApplication without any GUI, which is enough for the event loop behind the
// sockets and timers.
QTEST_GUILESS_MAIN(TestRequests)
#include "tst_backend_requests.moc"

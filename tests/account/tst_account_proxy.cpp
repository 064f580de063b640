#include "fakehttpproxy.h"
#include "localhttp.h"
#include "proxyprobe.h"
#include "testenv.h"

#include <QTcpServer>
#include <QtConcurrent>
#include <QtTest>

using namespace zvtest;

namespace {

// A port nothing listens on: bound once, then released.
quint16 deadPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

class TestAccountProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probe_data();
    void probe();
    void probeCancelled();

private:
    LocalHttpServer* m_backend = nullptr;
};

void TestAccountProxy::initTestCase()
{
    m_backend = new LocalHttpServer([](const HttpRequest& r) {
        HttpResponse resp;
        if (r.path == "/api/myip.php")
            resp.body = "127.0.0.1;";
        else
            resp.status = 404;
        return resp;
    }, this);
    QVERIFY(m_backend->listen());
}

void TestAccountProxy::probe_data()
{
    QTest::addColumn<bool>("proxyUp");
    QTest::addColumn<QString>("needUser");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");

    QTest::newRow("open proxy") << true << "" << "" << "" << "/api/myip.php" << true;
    QTest::newRow("credentials accepted") << true << "anna" << "anna" << "s3cret" << "/api/myip.php" << true;
    QTest::newRow("credentials refused") << true << "anna" << "anna" << "wrong" << "/api/myip.php" << false;
    QTest::newRow("credentials missing") << true << "anna" << "" << "" << "/api/myip.php" << false;
    QTest::newRow("backend error through proxy") << true << "" << "" << "" << "/missing" << false;
    QTest::newRow("dead port") << false << "" << "" << "" << "/api/myip.php" << false;
}

void TestAccountProxy::probe()
{
    QFETCH(bool, proxyUp);
    QFETCH(QString, needUser);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(bool, valid);

    FakeHttpProxy proxy;
    QVERIFY(proxy.listen());
    if (!needUser.isEmpty())
        proxy.requireCredentials(needUser, QStringLiteral("s3cret"));

    ProxyProbe probe;
    probe.host = QStringLiteral("127.0.0.1");
    probe.port = proxyUp ? proxy.port() : deadPort();
    probe.user = user;
    probe.password = password;
    probe.target = QUrl(m_backend->baseAddress() + path);
    probe.timeoutMs = 5000;

    // Off this thread, as the program runs it, so the fakes here keep serving.
    auto flag = QSharedPointer<QAtomicInt>::create(0);
    QFuture<quint64> future = QtConcurrent::run([probe, flag] { return probe.run(flag); });
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 8000);
    QCOMPARE(future.result() != 0, valid);
    if (proxyUp)
        QVERIFY(!proxy.requests().isEmpty());
}

void TestAccountProxy::probeCancelled()
{
    // A proxy that accepts and never answers: only the flag ends the probe.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    ProxyProbe probe;
    probe.host = QStringLiteral("127.0.0.1");
    probe.port = silent.serverPort();
    probe.target = QUrl(m_backend->baseAddress() + QStringLiteral("/api/myip.php"));
    probe.timeoutMs = 60000;

    auto flag = QSharedPointer<QAtomicInt>::create(0);
    QElapsedTimer clock;
    clock.start();
    QFuture<quint64> future = QtConcurrent::run([probe, flag] { return probe.run(flag); });
    QTest::qWait(200);
    flag->storeRelease(1);
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 3000);
    QCOMPARE(future.result(), quint64(0));
    QVERIFY(clock.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestAccountProxy)
#include "tst_account_proxy.moc"

#include "core/appsettings.h"
#include "fakebackend.h"
#include "fakehttpproxy.h"
#include "fakesocks5proxy.h"
#include "account/proxyprobe.h"
#include "core/settingscipher.h"
#include "testenv.h"
#include "account/testproxyserver.h"

#include <QTcpServer>
#include <QtConcurrent>
#include <QtTest>

using namespace zvtest;

namespace {

// A port nothing listens on: bound once, then released.
quint16 deadPort()
{
    // Port 0 lets the system pick a free port. The number is read before the socket is closed on
    // return, after which a connection there finds no listener.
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
    void fieldChecks_data();
    void fieldChecks();
    void checkOutcome_data();
    void checkOutcome();
    void socks5();
    void cancelWhileChecking();
    void cancelKeepsValidity();

private:
    // Points the "Proxy" settings at the given port; "IsValid" is written last.
    void configure(quint16 port, bool auth, const QString& login, const QString& pwd, bool valid);

    // Owned through its QObject parent, so no test deletes it.
    FakeBackend* m_backend = nullptr;
};

void TestAccountProxy::configure(quint16 port, bool auth, const QString& login, const QString& pwd, bool valid)
{
    AppSettings* s = AppSettings::instance();
    s->setBackendBaseAddress(m_backend->baseAddress());
    s->setProxyType(Zentrava::HTTP);
    s->setProxyHost(QStringLiteral("127.0.0.1"));
    s->setProxyPort(port);
    s->setProxyEnableAuth(auth);
    s->setProxyAuthLogin(login);
    s->setProxyAuthPwd(pwd);
    // A change of proxy type clears this flag, so writing it any earlier could lose the value the
    // caller asked for.
    s->setProxyIsValid(valid);
}

void TestAccountProxy::initTestCase()
{
    QVERIFY(SettingsCipher::initCrypto(QByteArrayLiteral("account-proxy-test-machine")));
    m_backend = new FakeBackend(this);
    QVERIFY(m_backend->start());
}

// An empty needUser means that the proxy asks for no credentials. Otherwise it wants that name
// with the password "s3cret".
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
    // The proxy itself works here, but the target has no such path. The probe counts as passed
    // only when the target answers properly through the proxy.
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
    QVERIFY(proxy.start());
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
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 20000);
    QCOMPARE(future.result() != 0, valid);
    if (proxyUp)
        QVERIFY(proxy.forwarded() + proxy.refused() > 0);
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
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 20000);
    QCOMPARE(future.result(), quint64(0));
    QVERIFY(clock.elapsed() < 5000);
}

// The host is looked at before the credentials: with host, login and password all empty, the host
// is what gets reported. Empty credentials matter only when authentication is on.
void TestAccountProxy::fieldChecks_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("auth");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<int>("error");   // -1: none, the probe starts

    QTest::newRow("host empty wins over login") << "" << true << "" << "" << int(TestProxyServer::HostIsEmpty);
    QTest::newRow("login empty") << "127.0.0.1" << true << "" << "pw" << int(TestProxyServer::UserNameIsEmpty);
    QTest::newRow("password empty") << "127.0.0.1" << true << "anna" << "" << int(TestProxyServer::PwdIsEmpty);
    QTest::newRow("no auth, no credentials") << "127.0.0.1" << false << "" << "" << -1;
}

void TestAccountProxy::fieldChecks()
{
    QFETCH(QString, host);
    QFETCH(bool, auth);
    QFETCH(QString, login);
    QFETCH(QString, pwd);
    QFETCH(int, error);

    TestWorkDir dir;
    FakeHttpProxy proxy;
    QVERIFY(proxy.start());
    configure(proxy.port(), auth, login, pwd, true);
    // configure() has filled in a usable host, so the one of this row replaces it. The valid flag
    // is then set again, to make sure the check further down starts from true.
    AppSettings::instance()->setProxyHost(host);
    AppSettings::instance()->setProxyIsValid(true);

    TestProxyServer tester;
    QSignalSpy errors(&tester, &TestProxyServer::testProxyError);
    // Field errors are emitted within this call, so the spy can be read at once without running
    // the event loop.
    tester.checkProxyServer();
    if (error < 0) {
        QVERIFY(errors.isEmpty());
        QVERIFY(tester.isChecking());
        // Lets the probe finish while the tester and the proxy still exist. Its verdict does not
        // matter here.
        QTRY_VERIFY(!tester.isChecking());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).value<TestProxyServer::TestProxyError>(),
                 TestProxyServer::TestProxyError(error));
        QVERIFY(!tester.isChecking());
        QVERIFY(AppSettings::instance()->getProxyIsValid());   // left as it was
    }
}

// isValidChanged follows the stored flag, so true to true gives 0 signals and true to false gives
// 1. The error is reported for every failed check, even if the proxy was already marked as not
// valid.
void TestAccountProxy::checkOutcome_data()
{
    QTest::addColumn<bool>("proxyUp");
    QTest::addColumn<bool>("validBefore");
    QTest::addColumn<bool>("validAfter");
    QTest::addColumn<int>("changedSignals");
    QTest::addColumn<bool>("errorReported");

    QTest::newRow("works, was not valid") << true << false << true << 1 << false;
    QTest::newRow("works, was valid") << true << true << true << 0 << false;
    QTest::newRow("dead port, was valid") << false << true << false << 1 << true;
    QTest::newRow("dead port, was not valid") << false << false << false << 0 << true;
}

void TestAccountProxy::checkOutcome()
{
    QFETCH(bool, proxyUp);
    QFETCH(bool, validBefore);
    QFETCH(bool, validAfter);
    QFETCH(int, changedSignals);
    QFETCH(bool, errorReported);

    TestWorkDir dir;
    FakeHttpProxy proxy;
    QVERIFY(proxy.start());
    proxy.requireCredentials(QStringLiteral("anna"), QStringLiteral("s3cret"));
    configure(proxyUp ? proxy.port() : deadPort(), true, QStringLiteral("anna"), QStringLiteral("s3cret"),
              validBefore);

    TestProxyServer tester;
    QSignalSpy changed(&tester, &TestProxyServer::isValidChanged);
    QSignalSpy errors(&tester, &TestProxyServer::testProxyError);
    QSignalSpy finished(&tester, &TestProxyServer::checkFinished);
    tester.checkProxyServer();
    // Every check ends with its answer, also one that changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    QCOMPARE(finished.at(0).at(0).toBool(), validAfter);
    QVERIFY(!tester.isChecking());
    QCOMPARE(AppSettings::instance()->getProxyIsValid(), validAfter);
    QCOMPARE(tester.isValid(), validAfter);
    QCOMPARE(changed.size(), changedSignals);
    QCOMPARE(errors.size(), errorReported ? 1 : 0);
    if (errorReported)
        QCOMPARE(errors.at(0).at(0).value<TestProxyServer::TestProxyError>(), TestProxyServer::ProxyNotWorking);
    if (proxyUp)
        QVERIFY(proxy.forwarded() + proxy.refused() > 0);
}

void TestAccountProxy::socks5()
{
    TestWorkDir dir;
    FakeSocks5Proxy proxy;
    QVERIFY(proxy.start());
    proxy.requireCredentials(QStringLiteral("anna"), QStringLiteral("s3cret"));
    configure(proxy.port(), true, QStringLiteral("anna"), QStringLiteral("s3cret"), false);
    AppSettings::instance()->setProxyType(Zentrava::SOCKS5);   // clears "IsValid" as any type change does

    TestProxyServer tester;
    QSignalSpy changed(&tester, &TestProxyServer::isValidChanged);
    tester.checkProxyServer();
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 20000);
    QVERIFY(tester.isValid());
    QCOMPARE(proxy.connections(), 1);
    QCOMPARE(proxy.lastUser(), QString("anna"));

    // Wrong password: the proxy refuses and the check says so.
    AppSettings::instance()->setProxyAuthPwd(QStringLiteral("wrong"));
    QSignalSpy errors(&tester, &TestProxyServer::testProxyError);
    tester.checkProxyServer();
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 20000);
    QCOMPARE(changed.size(), 2);
    QVERIFY(!tester.isValid());
}

void TestAccountProxy::cancelWhileChecking()
{
    TestWorkDir dir;
    QTcpServer silent;   // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    // A proxy found valid before: a cancelled check learns nothing that would change that.
    configure(silent.serverPort(), false, QString(), QString(), true);

    TestProxyServer tester;
    QSignalSpy changed(&tester, &TestProxyServer::isValidChanged);
    QSignalSpy errors(&tester, &TestProxyServer::testProxyError);
    QSignalSpy finished(&tester, &TestProxyServer::checkFinished);
    tester.checkProxyServer();
    QVERIFY(tester.isChecking());
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
    tester.cancel();
    // The probe stops soon and its end reports nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!tester.isChecking(), 20000);
    QCoreApplication::processEvents();
    QVERIFY(changed.isEmpty());
    QVERIFY(errors.isEmpty());
    QVERIFY(finished.isEmpty());
    QVERIFY(AppSettings::instance()->getProxyIsValid());

    // A new check after a cancel is followed again.
    FakeHttpProxy proxy;
    QVERIFY(proxy.start());
    configure(proxy.port(), false, QString(), QString(), false);
    tester.checkProxyServer();
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 15000);
    QVERIFY(tester.isValid());
    QCOMPARE(finished.size(), 1);
}

void TestAccountProxy::cancelKeepsValidity()
{
    TestWorkDir dir;
    for (const bool valid : {true, false}) {
        configure(1, false, QString(), QString(), valid);
        TestProxyServer tester;
        QSignalSpy changed(&tester, &TestProxyServer::isValidChanged);
        tester.cancel();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(AppSettings::instance()->getProxyIsValid(), valid);
    }
}

// Networking and timers need just a core application, so no GUI is started.
QTEST_GUILESS_MAIN(TestAccountProxy)
#include "tst_account_proxy.moc"

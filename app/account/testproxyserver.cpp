#include "account/testproxyserver.h"

#include "core/appsettings.h"
#include "backend/backendaddress.h"
#include "account/proxyprobe.h"

#include <QDebug>
#include <QtConcurrent>

TestProxyServer::TestProxyServer(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<TestProxyServer::TestProxyError>();
    connect(&m_watcher, &QFutureWatcher<quint64>::finished, this, &TestProxyServer::pingCompleted);
}

TestProxyServer::~TestProxyServer()
{
    // The worker holds only copies and the flag; raising it lets it end at its next poll.
    stopProbe();
}

bool TestProxyServer::isValid() const { return AppSettings::instance()->getProxyIsValid(); }

void TestProxyServer::stopProbe()
{
    // Null before the first check and once a result has been handled.
    if (m_probeCancel)
        m_probeCancel->storeRelease(1);
    m_probeCancel.reset();
}

void TestProxyServer::checkProxyServer()
{
    AppSettings* settings = AppSettings::instance();
    ProxyProbe probe;
    probe.host = settings->getProxyHost();
    if (probe.host.isEmpty()) {
        emit testProxyError(HostIsEmpty);
        return;
    }
    if (settings->getProxyEnableAuth()) {
        probe.user = settings->getProxyAuthLogin();
        if (probe.user.isEmpty()) {
            emit testProxyError(UserNameIsEmpty);
            return;
        }
        probe.password = settings->getProxyAuthPwd();
        if (probe.password.isEmpty()) {
            emit testProxyError(PwdIsEmpty);
            return;
        }
    }
    // Any type other than SOCKS5 is probed as an HTTP proxy.
    probe.type = settings->getProxyType() == Zentrava::SOCKS5 ? QNetworkProxy::Socks5Proxy
                                                             : QNetworkProxy::HttpProxy;
    probe.port = settings->getProxyPort();
    probe.target = QUrl(backendUrl(settings->backendBaseAddress(), QStringLiteral("/api/myip.php")));
    probe.timeoutMs = probeTimeoutMs;

    // A new check replaces one still running; the old result is never delivered.
    stopProbe();
    cancelled = false;
    // Each run needs its own flag: lowering the old one again could revive a worker that was just
    // told to stop.
    auto flag = QSharedPointer<QAtomicInt>::create(0);
    m_probeCancel = flag;
    qDebug() << "Checking proxy" << probe.host << probe.port;
    m_watcher.setFuture(QtConcurrent::run([probe, flag] { return probe.run(flag); }));
}

void TestProxyServer::pingCompleted()
{
    if (cancelled)
        return;
    const bool valid = m_watcher.result() != 0;
    m_probeCancel.reset();
    const bool changed = valid != AppSettings::instance()->getProxyIsValid();
    if (changed)
        AppSettings::instance()->setProxyIsValid(valid);
    // The error first, so that a page waiting on either signal shows why it failed.
    if (!valid)
        emit testProxyError(ProxyNotWorking);
    if (changed)
        emit isValidChanged();
    // Also when the answer is the one already stored: whoever waits for the check learns it ended.
    emit checkFinished(valid);
}

void TestProxyServer::cancel()
{
    // Nothing was learnt: the stored answer stays as it was before the check.
    cancelled = true;
    stopProbe();
}

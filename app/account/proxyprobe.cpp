#include "account/proxyprobe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

quint64 ProxyProbe::run(const QSharedPointer<QAtomicInt>& cancelled) const
{
    if (!target.isValid() || host.isEmpty())
        return 0;

    QNetworkProxy proxy(type, host, port);
    if (!user.isEmpty()) {
        proxy.setUser(user);
        proxy.setPassword(password);
    }

    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The flag is polled so that a cancel ends the wait quickly.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if ((cancelled && cancelled->loadAcquire()) || clock.elapsed() >= timeoutMs)
            reply->abort();
    });
    poll.start(50);
    if (!reply->isFinished())
        loop.exec();
    poll.stop();

    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    delete reply;
    if (cancelled && cancelled->loadAcquire())
        return 0;
    // Only a good answer of the backend shows the proxy works: a proxy that refuses or
    // cannot reach the backend answers with an error status of its own.
    if (!answered || error != QNetworkReply::NoError)
        return 0;
    return quint64(clock.elapsed()) + 1;
}

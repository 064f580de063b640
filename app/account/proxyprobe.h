#pragma once
#include <QAtomicInt>
#include <QNetworkProxy>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

// One check of the user's proxy: an HTTP request to the backend through it.
// Runs on a worker thread; every input is a copy, so nothing is shared with the GUI thread
// except the cancel flag.
struct ProxyProbe
{
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    QString host;
    quint16 port = 0;
    QString user;       // empty when the proxy takes no credentials
    QString password;
    QUrl target;        // what to fetch through the proxy
    int timeoutMs = 10000;

    // Milliseconds the answer took plus one (never 0) when the target answered without error
    // through the proxy; 0 when the proxy failed, the time ran out or the flag was raised.
    quint64 run(const QSharedPointer<QAtomicInt>& cancelled) const;
};

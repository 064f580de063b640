/*
 * Sends the request as an HTTP GET, using the base class to prepare it and to follow the transfer
 * to its end.
 */
#include "backend/getrequest.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

GetRequest::GetRequest(const QString& url, QObject* parent) : Request(url, parent) {}

void GetRequest::send()
{
    // False means the same request is already under way, and its answer will serve this call too.
    if (!beginSend())
        return;
    const QNetworkRequest request = prepareRequest();
    QNetworkAccessManager* manager = createManager();
    // TLS errors are never ignored: the transfer fails and also ends in gettedRequest().
    connect(manager, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                qDebug() << "SSL ERROR OCCURED DURING GET REQUEST:" << withoutQuery(reply->errorString(), reply->url()) << errors;
                // The owner hears of this here and again when the transfer finishes.
                emit errorOccured();
            });
    startTransfer(manager->get(request));
}

/*
 * Sends a form as an HTTP POST. The form and content type join the base class's snapshot, so
 * beginSend() sees a change in them as a new request.
 */
#include "backend/postrequest.h"

#include <QDataStream>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

PostRequest::PostRequest(const QString& url, QObject* parent) : Request(url, parent) {}

void PostRequest::setContentType(int type)
{
    switch (type) {
    case 1: m_contentType = QStringLiteral("text/javascript"); break;
    case 2: m_contentType = QStringLiteral("text/html"); break;
    case 3: m_contentType = QStringLiteral("text/xml"); break;
    default: m_contentType = QStringLiteral("application/x-www-form-urlencoded"); break;
    }
}

QByteArray PostRequest::parameterSnapshot() const
{
    // Appending keeps the base class's bytes in front; writing from the start would lose changes
    // of address, query or cookies.
    QByteArray bytes = Request::parameterSnapshot();
    QDataStream stream(&bytes, QIODevice::Append);
    stream << m_form << m_contentType;
    return bytes;
}

void PostRequest::send()
{
    if (!beginSend())
        return;
    QNetworkRequest request = prepareRequest();
    request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    QNetworkAccessManager* manager = createManager();
    connect(manager, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* reply, const QList<QSslError>& errors) {
                // Only logged: the failed transfer reaches the owner through gettedRequest().
                qCritical() << "SSL error during POST request:" << withoutQuery(reply->errorString(), reply->url()) << errors;
            });
    // Keys and values are percent-encoded whatever the content type, so "a&b" is sent as "a%26b".
    const QByteArray body = joinParameters(m_form, QStringLiteral("&"), false, true).toUtf8();
    startTransfer(manager->post(request, body));
}

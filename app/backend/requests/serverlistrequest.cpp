/*
 * Sends a GET to serverlist.php with XML output preset; the access code is a further query item.
 */
#include "backend/requests/serverlistrequest.h"

#include "backend/backendaddress.h"

ServerListRequest::ServerListRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/serverlist.php")), parent)
{
    setQueryItem(QStringLiteral("out"), QStringLiteral("xml"));
}

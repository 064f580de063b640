#include "serverlistrequest.h"

#include "backendaddress.h"

ServerListRequest::ServerListRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/serverlist.php")), parent)
{
    setQueryItem(QStringLiteral("out"), QStringLiteral("xml"));
}

/*
 * Binds a GET request without parameters to myip.php on the base address.
 */
#include "backend/requests/publiciprequest.h"

#include "backend/backendaddress.h"

PublicIpRequest::PublicIpRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/myip.php")), parent)
{
}

#include "publiciprequest.h"

#include "backendaddress.h"

PublicIpRequest::PublicIpRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/myip.php")), parent)
{
}

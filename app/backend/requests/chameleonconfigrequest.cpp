#include "chameleonconfigrequest.h"

#include "backendaddress.h"

ChameleonConfigRequest::ChameleonConfigRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/chameleon.conf")), parent)
{
}

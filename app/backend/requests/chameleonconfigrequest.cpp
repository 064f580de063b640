/*
 * Binds a GET request to the chameleon.conf path on the given base address.
 */
#include "backend/requests/chameleonconfigrequest.h"

#include "backend/backendaddress.h"

ChameleonConfigRequest::ChameleonConfigRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/chameleon.conf")), parent)
{
}

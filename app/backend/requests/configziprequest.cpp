/*
 * Posts to the configuration address; the code is added to the form separately.
 */
#include "backend/requests/configziprequest.h"

#include "backend/backendaddress.h"

ConfigZipRequest::ConfigZipRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/api/vpn_get_config.php")), parent)
{
}

/*
 * Sends a GET to geoip.php with js output preset; the address to look up is another query item.
 */
#include "backend/requests/geolocationrequest.h"

#include "backend/backendaddress.h"

GeolocationRequest::GeolocationRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/geoip.php")), parent)
{
    setQueryItem(QStringLiteral("out"), QStringLiteral("js"));
}

/*
 * Sends a GET to the in-tunnel api.php, with action and format fixed in the address and
 * authorisation in a cookie.
 */
#include "backend/requests/statisticsrequest.h"

#include "backend/backendaddress.h"

StatisticsRequest::StatisticsRequest(const QString& inTunnelAddress, QObject* parent)
    : GetRequest(backendUrl(inTunnelAddress, QStringLiteral("/api.php?action=stat&out=js")), parent)
{
    setCookie(QStringLiteral("path"), QStringLiteral("/"));
}

/*
 * Posts to the in-tunnel api.php with the action in the query, but chain, destination and target
 * in the form. The auth cookie and target are set separately.
 */
#include "backend/requests/setopeniprequest.h"

#include "backend/backendaddress.h"

SetOpenIpRequest::SetOpenIpRequest(const QString& inTunnelAddress, QObject* parent)
    : PostRequest(backendUrl(inTunnelAddress, QStringLiteral("/api.php")), parent)
{
    setQueryItem(QStringLiteral("action"), QStringLiteral("set"));
    setFormItem(QStringLiteral("chain"), QStringLiteral("snat"));
    setFormItem(QStringLiteral("dst"), QStringLiteral("0.0.0.0/0"));
    setCookie(QStringLiteral("path"), QStringLiteral("/"));
}

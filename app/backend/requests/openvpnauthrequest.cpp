/*
 * Posts the fixed action "set" to api.php on the in-tunnel address. setCode writes the code as
 * both cookie and form field, so the two always agree.
 */
#include "backend/requests/openvpnauthrequest.h"

#include "backend/backendaddress.h"

OpenVpnAuthRequest::OpenVpnAuthRequest(const QString& inTunnelAddress, QObject* parent)
    : PostRequest(backendUrl(inTunnelAddress, QStringLiteral("/api.php")), parent)
{
    setFormItem(QStringLiteral("action"), QStringLiteral("set"));
    setCookie(QStringLiteral("path"), QStringLiteral("/"));
}

void OpenVpnAuthRequest::setCode(const QString& code)
{
    setCookie(QStringLiteral("auth"), code);
    setFormItem(QStringLiteral("c"), code);
}

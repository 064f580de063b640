#pragma once
#include "backend/postrequest.h"

// Authorises at the in-tunnel API of the connected server with the access code.
class OpenVpnAuthRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit OpenVpnAuthRequest(const QString& inTunnelAddress, QObject* parent = nullptr);

    void setCode(const QString& code);
};

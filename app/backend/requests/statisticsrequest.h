#pragma once
#include "backend/getrequest.h"

// Reads the in-tunnel statistics (the server's private addresses).
class StatisticsRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit StatisticsRequest(const QString& inTunnelAddress, QObject* parent = nullptr);

    void setAuthCookie(const QString& cookie) { setCookie(QStringLiteral("auth"), cookie); }
};

#pragma once
#include "backend/getrequest.h"

// Asks the backend for the country of an address.
class GeolocationRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit GeolocationRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setIp(const QString& ip) { setQueryItem(QStringLiteral("ip"), ip); }
};

#pragma once
#include "backend/getrequest.h"

// Asks the backend for this machine's public address.
class PublicIpRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit PublicIpRequest(const QString& baseAddress, QObject* parent = nullptr);
};

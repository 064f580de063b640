#pragma once
#include "backend/getrequest.h"

// Downloads the server list (XML) for an access code.
class ServerListRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit ServerListRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setCode(const QString& code) { setQueryItem(QStringLiteral("code"), code); }
};

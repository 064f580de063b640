#pragma once
#include "backend/getrequest.h"

// Downloads the countries where the Chameleon option is offered.
class ChameleonConfigRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit ChameleonConfigRequest(const QString& baseAddress, QObject* parent = nullptr);
};

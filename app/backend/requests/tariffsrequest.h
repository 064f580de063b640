/*
 * Declares a GET request that needs nothing beyond the base address.
 */
#pragma once
#include "backend/getrequest.h"

// Downloads the tariffs (XML).
class TariffsRequest : public GetRequest
{
    Q_OBJECT
public:
    explicit TariffsRequest(const QString& baseAddress, QObject* parent = nullptr);
};

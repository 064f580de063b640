#pragma once
#include "backend/request.h"

// A request sent as an HTTP GET.
class GetRequest : public Request
{
    Q_OBJECT
public:
    explicit GetRequest(const QString& url = QString(), QObject* parent = nullptr);

public slots:
    void send() override;
};

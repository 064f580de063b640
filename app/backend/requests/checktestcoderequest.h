#pragma once
#include "backend/postrequest.h"

// Asks the backend to e-mail a demo code.
class CheckTestCodeRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit CheckTestCodeRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setData(const QString& email, const QString& sig, const QString& lang);
};

#pragma once
#include "backend/postrequest.h"

// Exchanges the e-mailed verification code for the key of the purchase history.
class ApiKeyRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit ApiKeyRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setData(const QString& email, const QString& code);
    QString email() const { return form().value(QStringLiteral("email")).toString(); }
};

#pragma once
#include "backend/postrequest.h"

// Asks the backend to e-mail a verification code for the purchase history; the page reports its failures, so it does not retry.
class RestoreCodeRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit RestoreCodeRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setEmail(const QString& email) { setFormItem(QStringLiteral("email"), email); }
    QString email() const { return form().value(QStringLiteral("email")).toString(); }
};

#pragma once
#include "backend/postrequest.h"

// Checks an access code: its status, time left and session count.
class ChangeCodeAuthRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit ChangeCodeAuthRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setCode(const QString& code) { setFormItem(QStringLiteral("code"), code); }
    QString code() const { return form().value(QStringLiteral("code")).toString(); }
};

#pragma once
#include "backend/postrequest.h"

// Asks the connected server to use one of its private addresses for this session.
class SetOpenIpRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit SetOpenIpRequest(const QString& inTunnelAddress, QObject* parent = nullptr);

    void setTo(const QString& ip) { setFormItem(QStringLiteral("to"), ip); }
    QString to() const { return form().value(QStringLiteral("to")).toString(); }
    void setAuthCookie(const QString& cookie) { setCookie(QStringLiteral("auth"), cookie); }
};

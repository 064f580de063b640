#pragma once
#include "backend/postrequest.h"

// Downloads the archive of OpenVPN configurations for an access code.
class ConfigZipRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit ConfigZipRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setCode(const QString& code) { setFormItem(QStringLiteral("code"), code); }
};

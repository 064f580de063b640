/*
 * Posts an e-mail and a code as form fields to new_key.php; the XML format is set once here, the
 * other two by setData.
 */
#include "backend/requests/apikeyrequest.h"

#include "backend/backendaddress.h"

ApiKeyRequest::ApiKeyRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/api/new_key.php")), parent)
{
    setFormItem(QStringLiteral("out"), QStringLiteral("xml"));
}

void ApiKeyRequest::setData(const QString& email, const QString& code)
{
    setFormItem(QStringLiteral("email"), email);
    setFormItem(QStringLiteral("code"), code);
}

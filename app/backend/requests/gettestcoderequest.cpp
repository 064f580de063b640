/*
 * Posts an e-mail and its key as form fields to get_codes.php; the output format is part of the
 * address, so setData leaves it alone.
 */
#include "backend/requests/gettestcoderequest.h"

#include "backend/backendaddress.h"

GetTestCodeRequest::GetTestCodeRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/api/get_codes.php?out=js")), parent)
{
}

void GetTestCodeRequest::setData(const QString& email, const QString& key)
{
    setFormItem(QStringLiteral("email"), email);
    setFormItem(QStringLiteral("key"), key);
}

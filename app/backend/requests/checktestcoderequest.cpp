/*
 * Posts three form fields to the demo page, with the output format fixed in the address. setData
 * fills all three, sending the e-mail under the name demo_mail.
 */
#include "backend/requests/checktestcoderequest.h"

#include "backend/backendaddress.h"

CheckTestCodeRequest::CheckTestCodeRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/billing/demo.php?out=js")), parent)
{
    setContentType(1);
}

void CheckTestCodeRequest::setData(const QString& email, const QString& sig, const QString& lang)
{
    setFormItem(QStringLiteral("demo_mail"), email);
    setFormItem(QStringLiteral("sig"), sig);
    setFormItem(QStringLiteral("lang"), lang);
}

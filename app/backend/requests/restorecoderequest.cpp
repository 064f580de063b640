/*
 * Posts an e-mail to confirmation.php, with the resend after a failure switched off.
 */
#include "backend/requests/restorecoderequest.h"

#include "backend/backendaddress.h"

RestoreCodeRequest::RestoreCodeRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/api/confirmation.php")), parent)
{
    setRetryOnError(false);
}

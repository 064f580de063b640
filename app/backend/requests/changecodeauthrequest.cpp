/*
 * Posts a code for checking; session counting and the output format are fixed in the address, not
 * in the form.
 */
#include "backend/requests/changecodeauthrequest.h"

#include "backend/backendaddress.h"

ChangeCodeAuthRequest::ChangeCodeAuthRequest(const QString& baseAddress, QObject* parent)
    : PostRequest(backendUrl(baseAddress, QStringLiteral("/api/vpn_check_code.php?count_sessions&out=js")), parent)
{
}

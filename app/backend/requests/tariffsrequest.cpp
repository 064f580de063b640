/*
 * Binds a GET request to tariffs.php with XML output and the language fixed in the address.
 */
#include "backend/requests/tariffsrequest.h"

#include "backend/backendaddress.h"

TariffsRequest::TariffsRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/tariffs.php?out=xml&lang=ru")), parent)
{
}

#include "tariffsrequest.h"

#include "backendaddress.h"

TariffsRequest::TariffsRequest(const QString& baseAddress, QObject* parent)
    : GetRequest(backendUrl(baseAddress, QStringLiteral("/api/tariffs.php?out=xml&lang=ru")), parent)
{
}

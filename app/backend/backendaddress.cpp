/*
 * Joins base and path as they are, after trimming the base and its trailing slashes.
 */
#include "backend/backendaddress.h"

QString backendUrl(const QString& baseAddress, const QString& path)
{
    QString base = baseAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

/*
 * Prints the HRESULT, cast to unsigned, as 0x and eight zero-padded hex digits.
 */
#include "win/hresulttext.h"

QString hresultText(winapi::HRESULT hr)
{
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

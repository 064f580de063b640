#pragma once
#include "winapi/errors.h"
#include <QByteArray>
#include <QString>

// Kernel services: last error, error texts, environment, OS version, clock, crash filter, 8-bit codec.
namespace winapi {

Status GetLastError();
void SetLastError(Status code);

// The system message for a code, as FormatMessage gives it (trailing line break included),
// encoded in the local 8-bit code page. Empty when the table has no text; last error is then set.
QByteArray FormatMessage(Status code);

} // namespace winapi

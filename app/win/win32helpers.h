#pragma once
#include <QString>

// The system's message for a Windows error code, as the system gives it (trailing line break included);
// empty when the system has none.
QString systemErrorText(quint32 code);

// The text with its %VARIABLE% references expanded; empty when the expansion fails or would not fit a
// MAX_PATH buffer.
QString expandEnvironmentStrings(const QString& text);

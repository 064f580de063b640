#pragma once
#include <QString>

// The text with its %VARIABLE% references expanded; empty when the expansion fails or would not fit a
// MAX_PATH buffer.
QString expandEnvironmentStrings(const QString& text);

#pragma once
#include <QString>

// A backend path appended to a configured base address ("https://host" or "https://host/").
QString backendUrl(const QString& baseAddress, const QString& path);

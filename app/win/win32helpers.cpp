#include "win/win32helpers.h"

#include "winapi/kernel.h"


QString expandEnvironmentStrings(const QString& text)
{
    QString expanded;
    const quint32 needed = winapi::ExpandEnvironmentStrings(text, &expanded, winapi::MAX_PATH);
    // The needed size includes the terminating null, so 260 still fits and 261 does not.
    if (needed == 0 || needed > winapi::MAX_PATH)
        return QString();
    return expanded;
}

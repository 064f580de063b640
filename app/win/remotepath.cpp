/*
 * Decides from the text alone, without opening the path, whether it names another machine.
 */
#include "win/remotepath.h"

namespace {
bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }
} // namespace

bool isRemotePath(const QString& path)
{
    const QString p = path.trimmed();
    // Both separators count, even mixed. "C:\a" stops here as local, "\\host\a" goes on, and
    // "\\?\C:\a" is found local by the prefix test.
    if (p.size() < 2 || !isSeparator(p.at(0)) || !isSeparator(p.at(1)))
        return false;
    // "\\?\" and "\\.\" prefix local paths and devices, except the UNC form.
    if (p.size() >= 4 && (p.at(2) == QLatin1Char('?') || p.at(2) == QLatin1Char('.')) && isSeparator(p.at(3)))
        return p.mid(4, 4).compare(QLatin1String("UNC\\"), Qt::CaseInsensitive) == 0
            || p.mid(4, 4).compare(QLatin1String("UNC/"), Qt::CaseInsensitive) == 0;
    return true;
}

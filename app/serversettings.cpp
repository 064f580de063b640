/*
 * Reads and writes single values in an INI file through a QSettings object made anew on each call,
 * and derives the bare interface language.
 */
#include "serversettings.h"

#include <QLocale>
#include <QSettings>

// Stand-in over the settings file until the settings store is merged in.
namespace serversettings {

namespace {
QString fullKey(const QString& group, const QString& key)
{
    // Group "a" with key "b" gives "a/b"; an empty group leaves the key at the top level.
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}
} // namespace

bool readBool(const QString& group, const QString& key, bool defaultValue)
{
    QSettings settings(QStringLiteral("Zentrava"), QSettings::IniFormat);
    const QVariant value = settings.value(fullKey(group, key));
    // Tells an absent key from a stored false.
    if (!value.isValid())
        return defaultValue;
    return value.toBool();
}

void writeValue(const QString& group, const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("Zentrava"), QSettings::IniFormat);
    settings.setValue(fullKey(group, key), value);
}

QString uiLanguage()
{
    const QStringList languages = QLocale().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    // "en-US" gives "en"; an empty list gives an empty string.
    return first.section(QLatin1Char('-'), 0, 0);
}

} // namespace serversettings

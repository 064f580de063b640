/*
 * Passes one string between its property and a top-level settings key; nothing is cached, and the
 * change signal follows only a write that alters the value.
 */
#include "core/appdata.h"

#include "core/appsettings.h"

AppData::AppData(QObject* parent) : QObject(parent) {}

QString AppData::winDnscacheOriginalPath() const
{
    return AppSettings::readSetting<QString>({}, QStringLiteral("winDnscacheOriginalPath"), {});
}

void AppData::setWinDnscacheOriginalPath(const QString& path)
{
    if (winDnscacheOriginalPath() == path)
        return;
    AppSettings::writeSetting({}, QStringLiteral("winDnscacheOriginalPath"), path);
    emit winDnscacheOriginalPathChanged();
}

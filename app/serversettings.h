#pragma once
#include <QString>
#include <QVariant>

// The catalogue's access to the settings file and the interface language.
namespace serversettings {

bool readBool(const QString& group, const QString& key, bool defaultValue);
void writeValue(const QString& group, const QString& key, const QVariant& value);
QString uiLanguage();

} // namespace serversettings

#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace zvtest {

// Zips files made in a staging folder with the zip command. Each file is a relative path with
// its content; a path may climb ("../x": zip keeps it as given). Links are stored as links.
struct ZipSpec
{
    QList<QPair<QString, QByteArray>> files;
    QList<QPair<QString, QString>> links;  // name -> target
};
QByteArray makeZip(const QString& stagingDir, const ZipSpec& spec, QString* error = nullptr);

// The configuration archive the backend serves: "windows/config/<English name>.ovpn" per server,
// plus the folders of the other systems that the program prunes.
QByteArray makeConfigArchive(const QString& stagingDir, const QMap<QString, QString>& serverConfigs,
                             QString* error = nullptr);

} // namespace zvtest

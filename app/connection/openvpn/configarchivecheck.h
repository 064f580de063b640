#pragma once
#include <QString>

// Reads a zip archive's central directory before anything is unpacked, so that an archive with a
// link, an entry leaving the target folder or an oversized content is refused as a whole.
class ConfigArchiveCheck
{
public:
    static constexpr qint64 maxUnpackedBytes = 64ll * 1024 * 1024;
    static constexpr int maxEntries = 10000;

    // True when every entry is a plain file or folder inside the target and the sizes fit.
    static bool checkArchive(const QString& zipPath, QString* reason);
    // True when an unpacked folder holds no link and no more than the cap.
    static bool checkUnpacked(const QString& dir, QString* reason);
    // An entry name that stays inside the folder it is unpacked into.
    static bool isSafeEntryName(const QString& name);
};

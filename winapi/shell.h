#pragma once
#include "winapi/com.h"

#include <QString>
#include <QUuid>

// The shell: shell links, known folders, localized names, relative paths.
namespace winapi {

const QUuid CLSID_ShellLink(0x00021401, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const QUuid IID_IShellLinkW(0x000214F9, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const QUuid IID_IPersistFile(0x0000010B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

const QUuid FOLDERID_CommonPrograms(0x0139D44E, 0x6AFE, 0x49F2, 0x86, 0x90, 0x3D, 0xAF, 0xCA, 0xE6, 0xFF, 0xB8);
const QUuid FOLDERID_Programs(0xA77F5D77, 0x2E2B, 0x44C3, 0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51);

constexpr quint32 STGM_READ = 0x00000000;
constexpr quint32 STGM_SHARE_DENY_WRITE = 0x00000020;

constexpr quint32 KF_FLAG_DONT_VERIFY = 0x00004000;

constexpr quint32 FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr quint32 FILE_ATTRIBUTE_NORMAL = 0x80;

// A shell link's file form. Load it before asking the link anything.
class IPersistFile : public IUnknown
{
public:
    // Reads the link from a file. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing file, E_FAIL for
    // a file that is not a shell link.
    virtual HRESULT Load(const QString& fileName, quint32 mode) = 0;
};

// A shell link ("IShellLinkW"). Buffers are counted in UTF-16 units including the terminator.
class IShellLinkW : public IUnknown
{
public:
    // The target file path, environment variables expanded (flags 0). S_FALSE and an empty path when the
    // link points to a shell item that is not a file. A path that does not fit fails with
    // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER).
    virtual HRESULT GetPath(QString* file, int bufferChars, void* findData, quint32 flags) = 0;
    // The command-line arguments; cut to bufferChars - 1 characters.
    virtual HRESULT GetArguments(QString* arguments, int bufferChars) = 0;
    // The icon location as stored (not expanded) and its index; a negative index names a resource id.
    virtual HRESULT GetIconLocation(QString* iconPath, int bufferChars, int* iconIndex) = 0;
};

// The path of a known folder. With KF_FLAG_DONT_VERIFY the folder need not exist; otherwise a missing one
// fails with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). E_INVALIDARG for an unknown folder id.
HRESULT SHGetKnownFolderPath(const QUuid& folderId, quint32 flags, void* token, QString* path);

// The localized name of a file or folder as its folder's desktop.ini keeps it: the module holding the
// string ("@module,-id"; module not expanded) and the string's resource id. Fails when there is none.
HRESULT SHGetLocalizedName(const QString& path, QString* resourceModule, quint32 bufferChars, int* resourceId);

// The relative path from `from` to `to` (".\sub\file", "..\other"), compared without regard to case.
// False when the two have no common root or the result does not fit MAX_PATH.
bool PathRelativePathTo(QString* path, const QString& from, quint32 attributesFrom, const QString& to,
                        quint32 attributesTo);

} // namespace winapi

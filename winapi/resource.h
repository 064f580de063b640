#pragma once
#include "winapi/errors.h"
#include "winapi/kernel.h"

#include <QImage>
#include <QString>

#include <functional>

// Resource-only modules, icon groups, string resources and icons.
namespace winapi {

using HICON = quintptr;    // 0: none
using LPCWSTR = const char16_t*;
using UINT = quint32;

constexpr Status ERROR_BAD_EXE_FORMAT = 193;
constexpr Status ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr Status ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr Status ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr Status ERROR_INVALID_ICON_HANDLE = 1402;
constexpr Status ERROR_RESOURCE_ENUM_USER_STOP = 15106;

constexpr quint32 LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr quint32 LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;

constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
constexpr UINT LR_LOADFROMFILE = 0x00000010;

constexpr quint16 LANG_NEUTRAL = 0;

// Resource names are either a string or a 16-bit id carried in the pointer (the integer-resource form).
inline constexpr bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<quintptr>(name) >> 16) == 0; }
inline LPCWSTR MAKEINTRESOURCE(quint16 id) { return reinterpret_cast<LPCWSTR>(static_cast<quintptr>(id)); }
inline quint16 RESOURCE_ID(LPCWSTR name) { return static_cast<quint16>(reinterpret_cast<quintptr>(name)); }

inline LPCWSTR RT_ICON() { return MAKEINTRESOURCE(3); }
inline LPCWSTR RT_STRING() { return MAKEINTRESOURCE(6); }
inline LPCWSTR RT_GROUP_ICON() { return MAKEINTRESOURCE(14); }

// Loads a module for its resources only (as a data file, nothing runs). Drive paths name the machine's
// disk. 0 on failure: ERROR_MOD_NOT_FOUND for a missing file, ERROR_BAD_EXE_FORMAT for one that is not a
// module, ERROR_BAD_NETPATH for a path on another machine.
// Freed with FreeLibrary (kernel.h).
HMODULE LoadLibraryEx(const QString& fileName, void* reserved, quint32 flags);

// Called for each resource name of the type: named resources first (in upper-case order), then the
// numeric ids in rising order. A string name is valid only during the call. Return false to stop.
using EnumResNameProc = std::function<bool(HMODULE module, LPCWSTR type, LPCWSTR name)>;

// False when the enumeration did not run to its end, with the last error: ERROR_RESOURCE_ENUM_USER_STOP
// when the callback stopped it, ERROR_RESOURCE_TYPE_NOT_FOUND when the module has no resource of the type.
bool EnumResourceNamesEx(HMODULE module, LPCWSTR type, const EnumResNameProc& callback, quint32 flags,
                         quint16 language);

// The string resource with the id. bufferChars 0 gives the whole text (the read-only form). The result
// is its length in characters; 0 when it is missing (last error ERROR_RESOURCE_NAME_NOT_FOUND).
int LoadString(HMODULE module, UINT id, QString* text, int bufferChars);

// An icon: from the module's icon group `name`, or, with LR_LOADFROMFILE and no module, from the .ico file
// at the path `name`. The image of the group closest to the size is scaled to it; a size of 0 takes the
// image's own. 0 on failure (last error set): ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_FILE_NOT_FOUND,
// ERROR_INVALID_PARAMETER for a negative size or a wrong type.
HICON LoadImage(HMODULE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
bool DestroyIcon(HICON icon);

// The icon's size and colour pixels (32-bit, premultiplied alpha), as GetIconInfo's colour bitmap holds it.
struct IconInfo
{
    int width = 0;
    int height = 0;
    QImage color;
};
bool GetIconInfo(HICON icon, IconInfo* info);

} // namespace winapi

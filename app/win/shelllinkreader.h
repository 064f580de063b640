#pragma once
#include <QString>

namespace winapi {
class IShellLinkW;
class IPersistFile;
} // namespace winapi

// Reads Windows shell links (.lnk). Needs COM on the calling thread.
class ShellLinkReader
{
public:
    struct IconLocation
    {
        QString path; // environment variables expanded
        int index = 0; // a position among the module's icon groups, or, when negative, minus a resource id
    };

    // Throws Error (Unknown) when the shell-link object cannot be made.
    ShellLinkReader();
    ~ShellLinkReader();
    ShellLinkReader(const ShellLinkReader&) = delete;
    ShellLinkReader& operator=(const ShellLinkReader&) = delete;

    bool load(const QString& linkPath);
    // The target file; empty when the link has none, or names a file on another machine.
    QString target(const QString& pathForMessages);
    // Length of the argument text, -1 when unreadable.
    int argumentsLength(const QString& pathForMessages);
    // (empty, 0) when the link has no icon location, or one on another machine.
    IconLocation iconLocation(const QString& pathForMessages);

private:
    winapi::IShellLinkW* m_link = nullptr;
    winapi::IPersistFile* m_file = nullptr;
};

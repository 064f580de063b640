#pragma once
#include <QString>
#include <QStringList>

// Decides which lines of a downloaded OpenVPN configuration may reach openvpn. A server's
// configuration must not run a program, load a library, change openvpn's folder, include
// another file, read or write a file outside the configuration folder, make the client a server,
// or take the place of an option the program gives openvpn itself. Only known client directives pass. Lines are fed in
// order, so that inline blocks ("<ca>" ... "</ca>") are followed.
class OvpnDirectiveFilter
{
public:
    // openvpn reads a configuration in pieces of this many bytes: a longer line would reach it
    // as several lines, the later ones unchecked here.
    static constexpr int maxLineBytes = 255;

    // True when the physical line (no line break in it) may be written; otherwise what was
    // refused is in *dropped (a directive's name, an inline block or "overlong line").
    bool accept(const QString& line, QString* dropped);

    // openvpn's splitting of a configuration line into fields: white space separates, double
    // and single quotes group, a backslash escapes; "#" or ";" at the start of a field ends it.
    static QStringList fields(const QString& line);
    // Kept: a client directive that may pass (its file still checked); Refused: never passes (see
    // accept); Unknown: not sorted, and refused too, so that an option openvpn learns later cannot slip by.
    enum class Disposition { Kept, Refused, Unknown };
    static Disposition disposition(const QString& name);

    // A file named by a directive that stays inside the folder openvpn runs in.
    static bool isInsideFolder(const QString& path);

private:
    // The directive's name when these fields may not pass; empty when they may.
    static QString refusedDirective(const QStringList& fields);

    enum class Block { None, Data, Refused };
    Block m_block = Block::None;
    bool m_inConnection = false;
    QString m_closeTag;
};

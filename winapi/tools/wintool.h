#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The stand-ins for the Windows command-line tools, one program that acts by the name it was started under.
// Each returns the process exit code.
namespace wintool {

int schtasks(const QStringList& arguments);
int netsh(const QStringList& arguments);
int chcp(const QStringList& arguments);
int wmic(const QStringList& arguments);
int sc(const QStringList& arguments);

void out(const QByteArray& text);
void err(const QByteArray& text);
inline void out(const QString& text) { out(text.toUtf8()); }
inline void err(const QString& text) { err(text.toUtf8()); }
inline void out(const char* text) { out(QByteArray(text)); }
inline void err(const char* text) { err(QByteArray(text)); }

// Splits a command line as the Windows tools read theirs: blanks separate, double quotes group (and are
// dropped).
QStringList splitCommandLine(const QString& line);

} // namespace wintool

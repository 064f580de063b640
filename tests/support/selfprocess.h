#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zvtest {

// A test that needs a second process runs its own executable again in a child mode, in the same working
// directory. The child mode is passed in the environment because QtTest owns the command line.
struct SelfRun
{
    bool started = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray output; // standard output
};

// Runs this executable with ZV_CHILD_MODE=mode and ZV_CHILD_ARGS=args (joined by '\n'); waits for it.
SelfRun runSelf(const QString& mode, const QStringList& args = {}, int timeoutMs = 30000);
// Starts it without waiting; the caller owns the process.
QProcess* startSelf(const QString& mode, const QStringList& args = {});

// In a child: its mode (empty in a normal test run) and arguments.
QString childMode();
QStringList childArgs();

} // namespace zvtest

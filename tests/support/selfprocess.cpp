/*
 * Runs the current executable again as a child process, passing mode and arguments through two
 * environment variables that the child reads back with childMode() and childArgs().
 */
#include "selfprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

namespace zvtest {

QProcess* startSelf(const QString& mode, const QStringList& args)
{
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_CHILD_MODE"), mode);
    // Newline is the separator, so an argument must not contain one. A list holding one empty
    // string comes back as an empty list.
    env.insert(QStringLiteral("ZV_CHILD_ARGS"), args.join(QLatin1Char('\n')));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(QDir::currentPath());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), QStringList());
    return process;
}

SelfRun runSelf(const QString& mode, const QStringList& args, int timeoutMs)
{
    QScopedPointer<QProcess> process(startSelf(mode, args));
    SelfRun run;
    // The timeout applies to the start and to the run separately. After a failed start the exit
    // fields say nothing, so check started first.
    run.started = process->waitForStarted(timeoutMs);
    if (run.started && !process->waitForFinished(timeoutMs))
        process->kill(), process->waitForFinished();
    run.exitStatus = process->exitStatus();
    run.exitCode = process->exitCode();
    run.output = process->readAllStandardOutput();
    return run;
}

QString childMode() { return qEnvironmentVariable("ZV_CHILD_MODE"); }

QStringList childArgs()
{
    const QString args = qEnvironmentVariable("ZV_CHILD_ARGS");
    return args.isEmpty() ? QStringList() : args.split(QLatin1Char('\n'));
}

} // namespace zvtest

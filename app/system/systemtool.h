#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A Windows command-line tool (schtasks, sc, wmic, netsh, chcp), always started from the system directory
// so that no program of the same name elsewhere on the search path can stand in for it.
class SystemTool
{
public:
    // The tool's full path; empty (with a warning) when the system directory is unknown.
    static QString path(const QString& name);

    // Starts `name` on `process` by its full path; false (with a warning) when the system directory is
    // unknown. A start that fails later is the process's errorOccurred(FailedToStart).
    static bool start(QProcess* process, const QString& name, const QStringList& arguments);

    struct Result
    {
        bool started = false;
        bool finished = false; // ended by itself within the time limit
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        QString errorText;

        bool succeeded() const { return finished && exitStatus == QProcess::NormalExit && exitCode == 0; }
        // As the Task Scheduler's callers count it: the exit code, -2 when it did not start, -1 when it
        // crashed or was stopped.
        int resultCode() const;
    };

    // Runs `name` to its end on the calling thread; a tool still running after timeoutMs is stopped.
    static Result run(const QString& name, const QStringList& arguments, int timeoutMs,
                      QProcess::ProcessChannelMode channels = QProcess::SeparateChannels);
};

#pragma once
#include <QString>

#include <atomic>
#include <optional>

// The autostart task of the Windows Task Scheduler, driven through schtasks. Each operation blocks the
// calling thread until the tool has ended; AppSettings runs them on pool threads.
class TaskScheduler
{
public:
    // The wait for each schtasks command.
    static std::atomic<int> commandTimeoutMs;

    // The task's name: the application name.
    static QString taskName();

    // Whether the task exists; empty when schtasks could not tell (did not start, crashed, ran too long).
    static std::optional<bool> query();
    // Creates (or replaces) the task; true when schtasks accepted it. Throws Error when the task
    // definition cannot be made.
    static bool create();
    // Removes the task; true when it may still be there.
    static bool remove();

    // The task definition for the given user, executable and working directory, each escaped for XML.
    static QString definition(const QString& author, const QString& program, const QString& directory);
};

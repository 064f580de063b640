#include "system/systemtool.h"

#include "core/error.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QDir>

namespace {
// How long a stopped tool gets to go.
constexpr int kKillWaitMs = 5000;
}

QString SystemTool::path(const QString& name)
{
    QString directory;
    const quint32 length = winapi::GetSystemDirectory(&directory, winapi::MAX_PATH);
    if (length == 0 || length >= winapi::MAX_PATH) {
        qWarning() << "Cannot find the system directory for" << name << SystemError(ZV_HERE);
        return {};
    }
    return winapi::ProcessImagePath(directory + QLatin1Char('\\') + name + QLatin1String(".exe"));
}

bool SystemTool::start(QProcess* process, const QString& name, const QStringList& arguments)
{
    const QString program = path(name);
    if (program.isEmpty())
        return false;
    process->start(program, arguments, QIODevice::ReadWrite);
    return true;
}

int SystemTool::Result::resultCode() const
{
    if (!started)
        return -2;
    if (!finished || exitStatus != QProcess::NormalExit)
        return -1;
    return exitCode;
}

SystemTool::Result SystemTool::run(const QString& name, const QStringList& arguments, int timeoutMs,
                                   QProcess::ProcessChannelMode channels)
{
    Result result;
    QProcess process;
    process.setProcessChannelMode(channels);
    if (!start(&process, name, arguments)) {
        result.errorText = QStringLiteral("no system directory");
        return result;
    }
    if (!process.waitForStarted()) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        result.errorText = process.errorString();
        process.kill();
        process.waitForFinished(kKillWaitMs);
    } else {
        result.errorText = process.errorString();
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

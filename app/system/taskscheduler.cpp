#include "system/taskscheduler.h"

#include "core/error.h"
#include "system/systemtool.h"
#include "winapi/kernel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

std::atomic<int> TaskScheduler::commandTimeoutMs{30000};

namespace {

const QString kSchtasks = QStringLiteral("schtasks");

// No limit on the run time: the task starts the program for the whole logon session.
const QString kTemplate = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
    "<Task version=\"1.3\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
    "<RegistrationInfo><Author>%author</Author></RegistrationInfo>"
    "<Triggers><LogonTrigger><Enabled>true</Enabled><UserId>%author</UserId></LogonTrigger></Triggers>"
    "<Principals><Principal id=\"Author\"><RunLevel>HighestAvailable</RunLevel><UserId>%author</UserId>"
    "<LogonType>InteractiveToken</LogonType></Principal></Principals>"
    "<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
    "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
    "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries><AllowHardTerminate>true</AllowHardTerminate>"
    "<StartWhenAvailable>false</StartWhenAvailable><RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>"
    "<IdleSettings><StopOnIdleEnd>true</StopOnIdleEnd><RestartOnIdle>false</RestartOnIdle></IdleSettings>"
    "<AllowStartOnDemand>true</AllowStartOnDemand><Enabled>true</Enabled><Hidden>false</Hidden>"
    "<RunOnlyIfIdle>false</RunOnlyIfIdle><DisallowStartOnRemoteAppSession>false</DisallowStartOnRemoteAppSession>"
    "<UseUnifiedSchedulingEngine>false</UseUnifiedSchedulingEngine><WakeToRun>false</WakeToRun>"
    "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit><Priority>7</Priority></Settings>"
    "<Actions Context=\"Author\"><Exec><Command>%program</Command>"
    "<WorkingDirectory>%prdirectory</WorkingDirectory></Exec></Actions></Task>");

QString applicationDirectory()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

QString TaskScheduler::taskName() { return QCoreApplication::applicationName(); }

QString TaskScheduler::definition(const QString& author, const QString& program, const QString& directory)
{
    // One pass, so that a value holding a placeholder's text is never replaced again.
    static const QRegularExpression placeholder(QStringLiteral("%(author|program|prdirectory)"));
    QString text;
    int last = 0;
    auto it = placeholder.globalMatch(kTemplate);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        text += kTemplate.midRef(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        const QString& value = name == QLatin1String("author") ? author
            : name == QLatin1String("program")                 ? program
                                                               : directory;
        text += value.toHtmlEscaped();
        last = m.capturedEnd();
    }
    text += kTemplate.midRef(last);
    return text;
}

std::optional<bool> TaskScheduler::query()
{
    const QString name = taskName();
    const SystemTool::Result r = SystemTool::run(kSchtasks, {QStringLiteral("/query"), QStringLiteral("/tn"), name},
                                                 commandTimeoutMs);
    if (!r.finished || r.exitStatus != QProcess::NormalExit) {
        qWarning() << "Cannot query the autostart task:" << r.errorText;
        return std::nullopt;
    }
    return r.exitCode == 0 && QString::fromUtf8(r.standardOutput).contains(name);
}

bool TaskScheduler::create()
{
    QString author;
    if (!winapi::GetUserName(&author))
        throw SystemError(ZV_HERE);
    const QString name = taskName();
    const QString text = definition(author, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                                    QDir::toNativeSeparators(applicationDirectory()));

    // A private file that only this user can read, removed when it goes out of scope.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("autostart-XXXXXX.xml")));
    if (!file.open()) {
        qDebug() << "cannot open output file" << file.fileTemplate();
        return false;
    }
    // UTF-16 with a byte-order mark, as the declaration says.
    const char16_t bom = 0xFEFF;
    file.write(reinterpret_cast<const char*>(&bom), sizeof bom);
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();

    const SystemTool::Result r = SystemTool::run(kSchtasks,
                                                 {QStringLiteral("/create"), QStringLiteral("/tn"), name,
                                                  QStringLiteral("/xml"), QDir::toNativeSeparators(file.fileName()),
                                                  QStringLiteral("/f")},
                                                 commandTimeoutMs);
    file.remove();
    if (r.succeeded())
        return true;
    qDebug() << "cannot create task from xml:" << name << "\ncommand output:" << QString::fromUtf8(r.standardError)
             << QString::fromUtf8(r.standardOutput) << "\nerror:" << r.errorText << "\nexit code" << r.resultCode();
    return false;
}

bool TaskScheduler::remove()
{
    const SystemTool::Result r = SystemTool::run(
        kSchtasks, {QStringLiteral("/delete"), QStringLiteral("/tn"), taskName(), QStringLiteral("/f")},
        commandTimeoutMs, QProcess::ForwardedChannels);
    qDebug() << "delete result" << r.resultCode();
    if (r.succeeded())
        return false;
    // A failed delete may mean there was no task to delete: ask.
    return query().value_or(true);
}

/*
 * Keeps two logs in memory and offers them for display, copying and export. Application lines get
 * a timestamp and are also appended to a file; OpenVPN lines are kept as they come, in memory
 * only. Both lists are shared by the whole process and have no lock of their own.
 */
#include "core/logswriter.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QTextCodec>

#include "winapi/kernel.h"

namespace {

// Outlive any LogsWriter object: lines written during teardown are still kept.
QStringList g_appLog;
QStringList g_openvpnLog;

// Drops the oldest lines in one block once the limit is reached, so the cost of shifting the list
// is not paid for every line. trimLines must not exceed maxLines.
void trim(QStringList& list)
{
    if (list.size() >= LogsWriter::maxLines)
        list.erase(list.begin(), list.begin() + LogsWriter::trimLines);
}

QByteArray localBytes(const QString& text)
{
    // The process-wide local 8-bit codec (switched to an OEM code page on older systems).
    return winapi::local8BitCodec()->fromUnicode(text);
}

} // namespace

LogsWriter* LogsWriter::instance()
{
    static LogsWriter writer;
    return &writer;
}

void LogsWriter::writeLog(const QString& message, LogList list)
{
    if (list == AppLog) {
        const QString line = QStringLiteral("%1 => %2")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                      message);
        g_appLog.append(line);
        // Opened and closed for each line, so nothing stays buffered in the object between calls.
        // If opening fails, the line is still kept in memory.
        QFile file(logFileName());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(localBytes(line + QStringLiteral("\r\n")));
            file.close();
            emit instance()->savedLogsChanged();
        }
        trim(g_appLog);
    } else {
        g_openvpnLog.append(message);
        // Signals at sizes 10, 20 and so on to spare receivers during bursts, so up to nine recent
        // lines may be unannounced.
        if (g_openvpnLog.size() % 10 == 0)
            emit instance()->openvpnLogsChanged();
        trim(g_openvpnLog);
    }
}

QString LogsWriter::savedLogs() const
{
    return g_appLog.join(QLatin1Char('\n'));
}

QString LogsWriter::openvpnLogs() const
{
    return g_openvpnLog.join(QLatin1Char('\n'));
}

void LogsWriter::copy(const QString& log)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(log);
}

void LogsWriter::exportLogs(const QString& fileName)
{
    writeLines(fileName, g_appLog);
}

bool LogsWriter::exportLogsTo(const QUrl& file, int list)
{
    // The dialog's URL names the file; toLocalFile decodes it on every platform.
    return writeLines(file.toLocalFile(), list == OpenVpnLog ? g_openvpnLog : g_appLog);
}

bool LogsWriter::writeLines(const QString& fileName, const QStringList& lines)
{
    QFile file(fileName);
    // A URL that is not a local file arrives as an empty name and is refused here. An existing
    // file is replaced.
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines)
        file.write(localBytes(line + QStringLiteral("\r\n")));
    return true;
}

void LogsWriter::clearLogs()
{
    // Empties only the list in memory; the log file keeps its lines.
    g_appLog.clear();
    emit savedLogsChanged();
}

void LogsWriter::clearOpenVPNLogs()
{
    g_openvpnLog.clear();
    emit openvpnLogsChanged();
}

#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// The two logs the user reads in the program: the application log (also appended to "Logs.txt")
// and the tail of OpenVPN's own log. Developer diagnostics go to Qt's message logger instead.
class LogsWriter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString savedLogs READ savedLogs NOTIFY savedLogsChanged)
    Q_PROPERTY(QString openvpnLogs READ openvpnLogs NOTIFY openvpnLogsChanged)
public:
    enum LogList { AppLog, OpenVpnLog };
    Q_ENUM(LogList)

    static LogsWriter* instance();

    // Never pass a secret (code, password, key, cookie): both logs are shown and exported as they are.
    static void writeLog(const QString& message, LogList list = AppLog);

    QString savedLogs() const;
    QString openvpnLogs() const;

    Q_INVOKABLE void copy(const QString& log);
    Q_INVOKABLE void exportLogs(const QString& fileName);
    // The log page's export: the shown log (a LogList value) into the file the save dialog chose.
    Q_INVOKABLE bool exportLogsTo(const QUrl& file, int list);
    Q_INVOKABLE void clearLogs();
    Q_INVOKABLE void clearOpenVPNLogs();

    static QString logFileName() { return QStringLiteral("Logs.txt"); }
    // Lines kept in memory: a list reaching maxLines drops its oldest trimLines.
    static constexpr int maxLines = 250;
    static constexpr int trimLines = 150;

signals:
    void savedLogsChanged();
    void openvpnLogsChanged();

private:
    LogsWriter() = default;
    static bool writeLines(const QString& fileName, const QStringList& lines);
};

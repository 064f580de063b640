/*
 * Plays schtasks for query, create and delete on the stored list of scheduled tasks. The arguments
 * are parsed into an Options value, and an argument that does not fit stops the run before any
 * operation. Create reads an XML file, checks it and keeps both its element texts and the decoded
 * document. The list is changed only inside callbacks given to updateScheduledTasks. Failures
 * return 1 and successes 0.
 */
#include "wintool.h"

#include "winapi/sim/tools_store.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cstdio>

using winapi::sim::ScheduledTask;

namespace {

const QString kTaskNamespace = QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task");
const QByteArray kNotFound = "ERROR: The system cannot find the file specified.\r\n";

struct Options
{
    QString operation;
    QString name;
    QString xmlPath;
    bool force = false;
    // The first argument that parse could not place, in its original case; empty when there is
    // none.
    QString invalid;
};

Options parse(const QStringList& arguments)
{
    // The operation counts only as the first argument. A /tn or /xml at the very end has no value
    // and falls through to invalid; otherwise ++i consumes the value, so a task may even be called
    // /f.
    Options o;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString a = arguments.at(i).toLower();
        if (i == 0 && (a == QLatin1String("/query") || a == QLatin1String("/create") || a == QLatin1String("/delete")))
            o.operation = a.mid(1);
        else if (a == QLatin1String("/tn") && i + 1 < arguments.size())
            o.name = arguments.at(++i);
        else if (a == QLatin1String("/xml") && i + 1 < arguments.size())
            o.xmlPath = arguments.at(++i);
        else if (a == QLatin1String("/f"))
            o.force = true;
        else if (o.invalid.isEmpty())
            o.invalid = arguments.at(i);
    }
    return o;
}

int usage(const QString& bad)
{
    wintool::err(QStringLiteral("ERROR: Invalid argument/option - '%1'.\r\nType \"SCHTASKS /?\" for usage.\r\n").arg(bad));
    return 1;
}

// Task names are compared as the Task Scheduler does, ignoring case and a leading root folder.
QString key(QString name)
{
    // Only one backslash goes, and deeper folders stay part of the name: \Tools\Run becomes
    // tools\run.
    if (name.startsWith(QLatin1Char('\\')))
        name.remove(0, 1);
    return name.toLower();
}

int indexOf(const QList<ScheduledTask>& tasks, const QString& name)
{
    for (int i = 0; i < tasks.size(); ++i)
        if (key(tasks.at(i).name) == key(name))
            return i;
    return -1;
}

int query(const Options& o)
{
    const QList<ScheduledTask> tasks = winapi::sim::scheduledTasks();
    QList<ScheduledTask> shown;
    if (o.name.isEmpty())
        shown = tasks;
    else if (const int i = indexOf(tasks, o.name); i >= 0)
        shown << tasks.at(i);
    else {
        wintool::err(kNotFound);
        return 1;
    }
    QString text = QStringLiteral("\r\nFolder: \\\r\n%1 %2 %3\r\n%4 %5 %6\r\n")
                       .arg(QStringLiteral("TaskName"), -40)
                       .arg(QStringLiteral("Next Run Time"), -22)
                       .arg(QStringLiteral("Status"), -15)
                       .arg(QString(40, QLatin1Char('=')), QString(22, QLatin1Char('=')), QString(15, QLatin1Char('=')));
    for (const ScheduledTask& t : shown)
        text += QStringLiteral("%1 %2 %3\r\n").arg(t.name, -40).arg(QStringLiteral("N/A"), -22).arg(QStringLiteral("Ready"), -15);
    wintool::out(text);
    return 0;
}

// Reads a task definition: the element texts by path, or an error text when it is no valid task XML.
bool readDefinition(const QByteArray& data, QMap<QString, QString>* fields, QString* error)
{
    QXmlStreamReader reader(data);
    QStringList path;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        // A file saved as UTF-8 whose XML declaration still says UTF-16 is refused here, even if
        // the reader could go on with it.
        if (reader.isStartDocument() && reader.documentEncoding().startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)
            && !data.startsWith("\xff\xfe") && !data.startsWith("\xfe\xff")) {
            *error = QStringLiteral("a UTF-16 document without its byte-order mark");
            return false;
        }
        if (reader.isStartElement()) {
            if (path.isEmpty() && reader.name() == QLatin1String("Task")) {
                if (reader.namespaceUri() != kTaskNamespace) {
                    *error = QStringLiteral("the document element is not in the task namespace");
                    return false;
                }
                if (reader.attributes().value(QLatin1String("version")).isEmpty()) {
                    *error = QStringLiteral("the task has no version");
                    return false;
                }
            } else if (path.isEmpty()) {
                *error = QStringLiteral("the document element is not Task");
                return false;
            }
            path << reader.name().toString();
            // Text is collected anew after each tag, so a leaf keeps its own text and a container
            // only what follows its last child, usually blank space that trimmed removes.
            text.clear();
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            // The root is left out of the path, so Task/Actions/Exec/Command is stored as
            // Actions/Exec/Command. A repeated path overwrites: of two Exec actions, the last
            // command stays.
            if (path.size() > 1)
                fields->insert(path.mid(1).join(QLatin1Char('/')), text.trimmed());
            path.removeLast();
            text.clear();
        }
    }
    // atEnd is also true after a parse error, so the loop above ends the same way for a broken and
    // a complete document.
    if (reader.hasError()) {
        *error = QStringLiteral("(%1,%2):%3").arg(reader.lineNumber()).arg(reader.columnNumber()).arg(reader.errorString());
        return false;
    }
    if (fields->value(QStringLiteral("Actions/Exec/Command")).isEmpty()) {
        *error = QStringLiteral("the task has no command");
        return false;
    }
    return true;
}

QString decode(const QByteArray& data)
{
    // The definition is stored as text; the reader has already found its encoding from the BOM.
    if (data.startsWith("\xff\xfe"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2), (data.size() - 2) / 2);
    if (data.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(data.mid(3));
    return QString::fromUtf8(data);
}

int create(const Options& o)
{
    if (o.name.isEmpty())
        return usage(QStringLiteral("/create"));
    QFile file(o.xmlPath);
    if (o.xmlPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        wintool::err(kNotFound);
        return 1;
    }
    const QByteArray data = file.readAll();
    ScheduledTask task;
    task.name = o.name;
    QString error;
    // Checked before the list is touched, so a malformed file cannot replace a stored task, even
    // with /f. On failure task.fields may be partly filled and is dropped with task.
    if (!readDefinition(data, &task.fields, &error)) {
        wintool::err(QStringLiteral("ERROR: The task XML is malformed.\r\n%1\r\n").arg(error));
        return 1;
    }
    task.xml = decode(data);
    bool exists = false;
    winapi::sim::updateScheduledTasks([&](QList<ScheduledTask>& tasks) {
        // Looked up inside the callback, on the very list being changed. With /f the new task
        // takes the old one's place in the order, under the name as typed now.
        const int i = indexOf(tasks, o.name);
        exists = i >= 0;
        if (exists && !o.force)
            return false;
        if (exists)
            tasks[i] = task;
        else
            tasks << task;
        return true;
    });
    if (exists && !o.force) {
        wintool::err("ERROR: Cannot create a file when that file already exists.\r\n");
        return 1;
    }
    wintool::out(QStringLiteral("SUCCESS: The scheduled task \"%1\" has successfully been created.\r\n").arg(o.name));
    return 0;
}

int remove(const Options& o)
{
    if (o.name.isEmpty())
        return usage(QStringLiteral("/delete"));
    // Comes before the prompt so that an unknown name fails at once instead of asking.
    if (indexOf(winapi::sim::scheduledTasks(), o.name) < 0) {
        wintool::err(kNotFound);
        return 1;
    }
    if (!o.force) {
        wintool::out(QStringLiteral("WARNING: Are you sure you want to remove the task \"%1\" (Y/N)? ").arg(o.name));
        char answer[16] = {};
        // End of input counts as no, so a caller that supplies no answer must pass /f. Only the
        // first character matters.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            wintool::out("\r\n");
            return 1;
        }
    }
    winapi::sim::updateScheduledTasks([&](QList<ScheduledTask>& tasks) {
        // Searched again, because the index from the check above may be out of date after the wait
        // for an answer.
        const int i = indexOf(tasks, o.name);
        if (i >= 0)
            tasks.removeAt(i);
        return i >= 0;
    });
    wintool::out(QStringLiteral("SUCCESS: The scheduled task \"%1\" was successfully deleted.\r\n").arg(o.name));
    return 0;
}

} // namespace

int wintool::schtasks(const QStringList& arguments)
{
    const Options o = parse(arguments);
    if (!o.invalid.isEmpty())
        return usage(o.invalid);
    if (o.operation == QLatin1String("query"))
        return query(o);
    if (o.operation == QLatin1String("create"))
        return create(o);
    if (o.operation == QLatin1String("delete"))
        return remove(o);
    // Reached when the first argument is not an operation, such as /f alone, or when there are no
    // arguments at all.
    return usage(arguments.value(0));
}

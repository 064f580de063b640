/*
 * One executable stands in for several Windows command line tools: main picks the tool from the
 * file name it was started under and runs its function with the arguments. A known tool's run
 * first goes to beginToolRun, whose answer may replace the tool's work with a fault played by
 * showFault. The output and command line helpers at the top are shared with the tools.
 */
#include "wintool.h"

#include "winapi/sim/tools_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace wintool {

void out(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    // Flushed at once because showFault may end the process with SIGKILL, which would lose
    // anything still in the stdio buffer.
    std::fflush(stdout);
}

void err(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

// Quotes group text and are dropped, even inside a token: name="My Rule" dir=in gives name=My Rule
// and dir=in. A bare pair of quotes gives an empty token, and an unclosed quote runs to the end.
QStringList splitCommandLine(const QString& line)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    bool inToken = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inToken = true;
        } else if (c.isSpace() && !quoted) {
            if (inToken)
                tokens << current;
            current.clear();
            inToken = false;
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inToken)
        tokens << current;
    return tokens;
}

} // namespace wintool

namespace {

// How long a hanging tool waits before it gives up, so that nothing is left behind for long.
constexpr int kHangSeconds = 120;

int showFault(const winapi::sim::ToolBehaviour& b)
{
    using winapi::sim::ToolFault;
    switch (b.fault) {
    case ToolFault::ExitCode:
        wintool::out(b.output);
        return b.exitCode;
    case ToolFault::Crash:
        wintool::out(b.output);
        ::kill(::getpid(), SIGKILL);
        return 255;
    case ToolFault::Hang:
        wintool::out(b.output);
        QThread::sleep(kHangSeconds);
        return 124;
    case ToolFault::Garbage: {
        QByteArray bytes;
        // 37 is odd, so the 256 steps hit each byte from 0x80 to 0xff twice; i = 4 gives 148 % 128
        // = 20, so 0x94.
        for (int i = 0; i < 256; ++i)
            bytes.append(static_cast<char>(0x80 + (i * 37) % 128));
        // The length is explicit because the text starts with a zero byte, where a plain string
        // append would stop.
        bytes.append("\0\xff\xfe\r\n", 5);
        wintool::out(bytes);
        return 0;
    }
    case ToolFault::None:
    case ToolFault::CannotStart: // never gets here: the file cannot be executed
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString tool = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLower();
    if (tool.endsWith(QLatin1String(".exe")))
        tool.chop(4);
    const QStringList arguments = app.arguments().mid(1);

    static const std::map<QString, std::function<int(const QStringList&)>> tools = {
        {QStringLiteral("schtasks"), wintool::schtasks}, {QStringLiteral("netsh"), wintool::netsh},
        {QStringLiteral("chcp"), wintool::chcp},         {QStringLiteral("wmic"), wintool::wmic},
        {QStringLiteral("sc"), wintool::sc},
    };
    const auto it = tools.find(tool);
    if (it == tools.end()) {
        wintool::err(QStringLiteral("'%1' is not recognized as an internal or external command.\r\n").arg(tool));
        return 1;
    }
    const winapi::sim::ToolBehaviour behaviour = winapi::sim::beginToolRun(tool, arguments);
    if (behaviour.fault != winapi::sim::ToolFault::None)
        return showFault(behaviour);
    return it->second(arguments);
}

/*
 * Prints chcp's code page line for the stored console code page, or for a number given as
 * argument, which is only reported and not stored.
 */
#include "wintool.h"

#include "winapi/sim/tools_store.h"

#include <QTextCodec>

// Reports the console code page in the console's own language and encoding.
int wintool::chcp(const QStringList& arguments)
{
    bool ok = true;
    const int codePage = arguments.isEmpty() ? winapi::sim::consoleCodePage() : arguments.first().toInt(&ok);
    if (!ok || codePage <= 0) {
        err("Parameter format not correct - " + arguments.first().toLocal8Bit() + "\r\n");
        return 1;
    }
    // Only page 866 gets the Russian text, encoded in that same page.
    if (codePage == 866) {
        QTextCodec* codec = QTextCodec::codecForName("IBM 866");
        out(codec->fromUnicode(QStringLiteral("Текущая кодовая страница: 866\r\n")));
    } else {
        out(QStringLiteral("Active code page: %1\r\n").arg(codePage));
    }
    return 0;
}

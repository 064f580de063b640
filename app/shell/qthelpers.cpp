/*
 * Gives access to the global cursor position through a shared object built on first use.
 */
#include "shell/qthelpers.h"

#include <QCursor>

QtHelpers* QtHelpers::instance()
{
    static QtHelpers helpers;
    return &helpers;
}

QPoint QtHelpers::getCursorPos() const
{
    return QCursor::pos();
}

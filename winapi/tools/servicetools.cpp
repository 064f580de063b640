#include "wintool.h"

// wmic and sc act on the service table; they follow with it.
int wintool::wmic(const QStringList&)
{
    err("wmic: no service table on this machine\r\n");
    return 1;
}

int wintool::sc(const QStringList&)
{
    err("sc: no service table on this machine\r\n");
    return 1;
}

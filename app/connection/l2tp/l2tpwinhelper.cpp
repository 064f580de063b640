#include "connection/l2tp/l2tpwinhelper.h"

L2TPWinHelper* L2TPWinHelper::instance()
{
    static L2TPWinHelper helper;
    return &helper;
}

quint64 L2TPWinHelper::beginDial()
{
    return ++m_dial;
}

void L2TPWinHelper::report(quint64 dial, quint32 step, quint32 error)
{
    emit internalStateChanged(step, error, dial);
}

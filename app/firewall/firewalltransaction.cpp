/*
 * Ties a WFP transaction to an object's lifetime. A nonzero handle means a transaction is open:
 * the constructor sets it only after a successful begin, commit() clears it, and the destructor
 * aborts if it is still set.
 */
#include "firewall/firewalltransaction.h"

#include "core/error.h"
#include "firewall/firewallengine.h"

#include <QDebug>

FirewallTransaction::FirewallTransaction(FirewallEngine* engine)
{
    if (!engine || !engine->handle())
        return;
    const winapi::Status status = winapi::FwpmTransactionBegin0(engine->handle(), 0);
    if (status != winapi::ERROR_SUCCESS) {
        qCritical() << "FwpmTransactionBegin0 failed:" << SystemError(ZV_HERE, int(status));
        return;
    }
    // The handle is borrowed from the engine, which must outlive this guard.
    m_handle = engine->handle();
}

FirewallTransaction::~FirewallTransaction()
{
    if (!m_handle)
        return;
    const winapi::Status status = winapi::FwpmTransactionAbort0(m_handle);
    if (status != winapi::ERROR_SUCCESS)
        qCritical() << "FwpmTransactionAbort0 failed:" << SystemError(ZV_HERE, int(status));
    m_handle = 0;
}

// False also covers an empty guard, so it does not by itself mean that changes were rolled back.
bool FirewallTransaction::commit()
{
    if (!m_handle)
        return false;
    const winapi::Status status = winapi::FwpmTransactionCommit0(m_handle);
    if (status != winapi::ERROR_SUCCESS) {
        qCritical() << "FwpmTransactionCommit0 failed:" << SystemError(ZV_HERE, int(status));
        return false; // kept, so destruction aborts
    }
    m_handle = 0;
    return true;
}

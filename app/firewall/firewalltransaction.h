#pragma once
#include "winapi/wfp.h"

class FirewallEngine;

// One WFP transaction: every add and delete of an update goes between construction and commit().
// Destroying an uncommitted guard aborts. Without an engine, or when the begin fails, the guard is
// empty and changes take effect one by one.
class FirewallTransaction
{
public:
    explicit FirewallTransaction(FirewallEngine* engine);
    ~FirewallTransaction();

    FirewallTransaction(const FirewallTransaction&) = delete;
    FirewallTransaction& operator=(const FirewallTransaction&) = delete;

    // True when committed.
    bool commit();
    bool isOpen() const { return m_handle != 0; }

private:
    winapi::FWP_HANDLE m_handle = 0;
};

/*
 * Balances a successful CoInitializeEx with one CoUninitialize, which COM requires on the same
 * thread.
 */
#include "split/wincominit.h"

#include "win/hresulttext.h"
#include "winapi/com.h"

#include <QDebug>

WinComInit::WinComInit(QObject* parent) : QObject(parent)
{
    m_result = winapi::CoInitializeEx(nullptr, winapi::COINIT_MULTITHREADED);
    m_initialized = winapi::SUCCEEDED(m_result);
    if (!m_initialized && m_result != winapi::RPC_E_CHANGED_MODE)
        qWarning() << "Can't initialize COM -" << hresultText(m_result);
}

WinComInit::~WinComInit()
{
    // S_FALSE, meaning already initialized, counts as success too and needs its own
    // CoUninitialize.
    if (m_initialized)
        winapi::CoUninitialize();
}

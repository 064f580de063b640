#pragma once
#include "winapi/errors.h"

#include <QUuid>

// COM: apartments per thread, object creation, reference counting.
namespace winapi {

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

constexpr quint32 COINIT_MULTITHREADED = 0x0;
constexpr quint32 COINIT_APARTMENTTHREADED = 0x2;

constexpr quint32 CLSCTX_INPROC_SERVER = 0x1;

const QUuid IID_IUnknown(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// The base of every COM interface. Objects are released, never deleted.
class IUnknown
{
public:
    virtual HRESULT QueryInterface(const QUuid& iid, void** object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Enters the calling thread into an apartment. S_OK for the first call on the thread, S_FALSE for a
// further call of the same model (each successful call needs its CoUninitialize), RPC_E_CHANGED_MODE when
// the thread is already in the other model (that call needs no CoUninitialize).
// The GUI thread of a GUI application starts in a single-threaded apartment, which the toolkit enters
// on it, as on Windows.
HRESULT CoInitializeEx(void* reserved, quint32 coInit);
// Leaves the apartment once; the last call takes the thread out of COM.
void CoUninitialize();

// Creates an object of a registered class and hands out the asked interface (one reference).
// CO_E_NOTINITIALIZED on a thread outside COM, REGDB_E_CLASSNOTREG for an unknown class,
// E_NOINTERFACE when the object lacks the interface (*object null then).
HRESULT CoCreateInstance(const QUuid& clsid, IUnknown* outer, quint32 clsContext, const QUuid& iid, void** object);

} // namespace winapi

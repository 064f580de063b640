#pragma once
#include "winapi/com.h"

#include <QList>

#include <atomic>
#include <functional>

// What the simulated COM services build their objects on. Simulation only.
namespace winapi::sim {

// Reference counting and the process's count of live objects. A class lists the interfaces it answers
// with interfaces(); QueryInterface then hands out the right base pointer through cast().
class ComObject
{
public:
    ComObject();
    virtual ~ComObject();
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

protected:
    quint32 addRef();
    quint32 release();
    // Shared QueryInterface: asks cast() for the interface and adds a reference when it has one.
    HRESULT queryInterface(const QUuid& iid, void** object);
    virtual void* cast(const QUuid& iid) = 0;

private:
    std::atomic<quint32> m_refs{1};
};

// Makes a new object of a class as IUnknown, with one reference.
using ComFactory = std::function<IUnknown*()>;
void registerComClass(const QUuid& clsid, ComFactory factory);

// The classes of the simulated shell; called once before the first creation.
void registerShellClasses();

// Whether the calling thread is in an apartment (explicitly or as the GUI thread).
bool comInitializedOnThisThread();

} // namespace winapi::sim

// The usual boilerplate of a simulated COM class with one primary interface.
#define ZV_SIM_COM_IUNKNOWN                                                                                \
    winapi::HRESULT QueryInterface(const QUuid& iid, void** object) override                              \
    {                                                                                                      \
        return queryInterface(iid, object);                                                                \
    }                                                                                                      \
    quint32 AddRef() override { return addRef(); }                                                         \
    quint32 Release() override { return release(); }

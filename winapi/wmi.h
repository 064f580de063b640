#pragma once
#include "winapi/com.h"

#include <QString>

// Windows Management Instrumentation over COM: the locator, a namespace connection, asynchronous
// notification queries with an object sink, class objects and their properties, the unsecured apartment
// that wraps a sink for WMI's calls, and the WMI date-time converter. VARIANTs hold the property values.
namespace winapi {

using VARTYPE = quint16;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_UI4 = 19;

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    qint32 lVal = 0;
    quint32 ulVal = 0;
    QString bstrVal;
    IUnknown* punkVal = nullptr; // holds one reference while vt is VT_UNKNOWN
};
void VariantInit(VARIANT* v);
// Releases what the variant holds and empties it.
HRESULT VariantClear(VARIANT* v);
// Converts src into dest (which may be src itself). DISP_E_TYPEMISMATCH when there is no conversion.
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, quint16 flags, VARTYPE vt);

constexpr HRESULT WBEM_S_NO_ERROR = 0;
constexpr HRESULT WBEM_E_FAILED = static_cast<HRESULT>(0x80041001u);
constexpr HRESULT WBEM_E_NOT_FOUND = static_cast<HRESULT>(0x80041002u);
constexpr HRESULT WBEM_E_INVALID_NAMESPACE = static_cast<HRESULT>(0x8004100Eu);
constexpr HRESULT WBEM_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80041008u);
constexpr HRESULT WBEM_E_INVALID_QUERY = static_cast<HRESULT>(0x80041017u);
constexpr HRESULT WBEM_E_CALL_CANCELLED = static_cast<HRESULT>(0x80041032u);
constexpr HRESULT WBEM_E_SHUTTING_DOWN = static_cast<HRESULT>(0x80041033u);

constexpr long WBEM_FLAG_CONNECT_USE_MAX_WAIT = 128;
constexpr long WBEM_FLAG_SEND_STATUS = 128;
constexpr long WBEM_STATUS_COMPLETE = 0;
constexpr long WBEM_STATUS_PROGRESS = 2;

constexpr quint32 CLSCTX_LOCAL_SERVER = 0x4;
constexpr quint32 RPC_C_AUTHN_WINNT = 10;
constexpr quint32 RPC_C_AUTHZ_NONE = 0;
constexpr quint32 RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr quint32 RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr quint32 EOAC_NONE = 0;

const QUuid CLSID_WbemLocator(0x4590f811, 0x1d3a, 0x11d0, 0x89, 0x1f, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24);
const QUuid IID_IWbemLocator(0xdc12a687, 0x737f, 0x11cf, 0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24);
const QUuid IID_IWbemServices(0x9556dc99, 0x828c, 0x11cf, 0xa3, 0x7e, 0x00, 0xaa, 0x00, 0x32, 0x40, 0xc7);
const QUuid IID_IWbemObjectSink(0x7c857801, 0x7381, 0x11cf, 0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24);
const QUuid IID_IWbemClassObject(0xdc12a681, 0x737f, 0x11cf, 0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24);
const QUuid CLSID_UnsecuredApartment(0x49bd2028, 0x1523, 0x11d1, 0xad, 0x79, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff);
const QUuid IID_IUnsecuredApartment(0x1cfaba8c, 0x1523, 0x11d1, 0xad, 0x79, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff);
const QUuid CLSID_SWbemDateTime(0x47dfbe54, 0xcf76, 0x11d3, 0xb3, 0x8f, 0x00, 0x10, 0x5a, 0x1f, 0x47, 0x3a);
const QUuid IID_ISWbemDateTime(0x5e97458a, 0xcf77, 0x11d3, 0xb3, 0x8f, 0x00, 0x10, 0x5a, 0x1f, 0x47, 0x3a);

class IWbemClassObject : public IUnknown
{
public:
    // WBEM_E_NOT_FOUND for a property the object lacks.
    virtual HRESULT Get(const QString& name, long flags, VARIANT* value, long* type, long* flavor) = 0;
};

class IWbemObjectSink : public IUnknown
{
public:
    virtual HRESULT Indicate(long objectCount, IWbemClassObject** objects) = 0;
    virtual HRESULT SetStatus(long flags, HRESULT result, const QString& param, IWbemClassObject* object) = 0;
};

class IWbemServices : public IUnknown
{
public:
    // Delivers every event of the query to the sink, on the thread that asked, until cancelled (or WMI
    // ends the call: the sink then gets SetStatus(WBEM_STATUS_COMPLETE) with the reason).
    virtual HRESULT ExecNotificationQueryAsync(const QString& language, const QString& query, long flags,
                                               IUnknown* context, IWbemObjectSink* sink) = 0;
    virtual HRESULT CancelAsyncCall(IWbemObjectSink* sink) = 0;
};

class IWbemLocator : public IUnknown
{
public:
    virtual HRESULT ConnectServer(const QString& networkResource, const QString& user, const QString& password,
                                  const QString& locale, long securityFlags, const QString& authority,
                                  IUnknown* context, IWbemServices** services) = 0;
};

class IUnsecuredApartment : public IUnknown
{
public:
    // A stub for the object that WMI may call; it answers the object's interfaces and forwards to it.
    virtual HRESULT CreateObjectStub(IUnknown* object, IUnknown** stub) = 0;
};

class ISWbemDateTime : public IUnknown
{
public:
    // A CIM date-time text ("yyyymmddHHMMSS.mmmmmmsUUU").
    virtual HRESULT put_Value(const QString& value) = 0;
    // The value as a FILETIME count in decimal; isLocal false: UTC.
    virtual HRESULT GetFileTime(bool isLocal, QString* fileTime) = 0;
};

HRESULT CoSetProxyBlanket(IUnknown* proxy, quint32 authnSvc, quint32 authzSvc, const QString& serverPrincName,
                          quint32 authnLevel, quint32 impLevel, void* authInfo, quint32 capabilities);

} // namespace winapi

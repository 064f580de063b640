#pragma once
#include "winapi/errors.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

// Windows Filtering Platform management (fwpuclnt): engine sessions, transactions, providers, sublayers,
// filters, callouts, provider contexts, enumeration and application ids. Records carry only the fields
// the program uses; pointers in them belong to the caller, as in Windows.
namespace winapi {

using FWP_HANDLE = quintptr; // engine and enumeration handles; 0 is none

// Status codes of the filtering platform.
constexpr Status FWP_E_CALLOUT_NOT_FOUND = 0x80320001u;
constexpr Status FWP_E_CONDITION_NOT_FOUND = 0x80320002u;
constexpr Status FWP_E_FILTER_NOT_FOUND = 0x80320003u;
constexpr Status FWP_E_LAYER_NOT_FOUND = 0x80320004u;
constexpr Status FWP_E_PROVIDER_NOT_FOUND = 0x80320005u;
constexpr Status FWP_E_PROVIDER_CONTEXT_NOT_FOUND = 0x80320006u;
constexpr Status FWP_E_SUBLAYER_NOT_FOUND = 0x80320007u;
constexpr Status FWP_E_NOT_FOUND = 0x80320008u;
constexpr Status FWP_E_ALREADY_EXISTS = 0x80320009u;
constexpr Status FWP_E_IN_USE = 0x8032000Au;
constexpr Status FWP_E_NO_TXN_IN_PROGRESS = 0x8032000Du;
constexpr Status FWP_E_TXN_IN_PROGRESS = 0x8032000Eu;
constexpr Status FWP_E_INCOMPATIBLE_LAYER = 0x80320014u;
constexpr Status FWP_E_LIFETIME_MISMATCH = 0x80320016u;
constexpr Status FWP_E_NULL_POINTER = 0x8032001Cu;
constexpr Status FWP_E_INVALID_ENUMERATOR = 0x8032001Du;
constexpr Status FWP_E_INVALID_FLAGS = 0x8032001Eu;
constexpr Status FWP_E_INVALID_NET_MASK = 0x8032001Fu;
constexpr Status FWP_E_NULL_DISPLAY_NAME = 0x80320023u;
constexpr Status FWP_E_INVALID_ACTION_TYPE = 0x80320024u;
constexpr Status FWP_E_INVALID_WEIGHT = 0x80320025u;
constexpr Status FWP_E_MATCH_TYPE_MISMATCH = 0x80320026u;
constexpr Status FWP_E_TYPE_MISMATCH = 0x80320027u;

constexpr quint32 RPC_C_AUTHN_DEFAULT = 0xFFFFFFFFu;

// Layers.
extern const QUuid FWPM_LAYER_ALE_AUTH_CONNECT_V4;
extern const QUuid FWPM_LAYER_ALE_AUTH_CONNECT_V6;
extern const QUuid FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V4;
extern const QUuid FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V6;
extern const QUuid FWPM_LAYER_ALE_BIND_REDIRECT_V4;
extern const QUuid FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4;
extern const QUuid FWPM_LAYER_ALE_CONNECT_REDIRECT_V4;
extern const QUuid FWPM_LAYER_INBOUND_IPPACKET_V4;
extern const QUuid FWPM_LAYER_OUTBOUND_IPPACKET_V4;

// Condition fields.
extern const QUuid FWPM_CONDITION_IP_REMOTE_ADDRESS;
extern const QUuid FWPM_CONDITION_IP_LOCAL_INTERFACE;
extern const QUuid FWPM_CONDITION_IP_LOCAL_PORT;
extern const QUuid FWPM_CONDITION_IP_REMOTE_PORT;
extern const QUuid FWPM_CONDITION_ALE_APP_ID;

enum FWP_DATA_TYPE : quint32 {
    FWP_EMPTY = 0,
    FWP_UINT8 = 1,
    FWP_UINT16 = 2,
    FWP_UINT32 = 3,
    FWP_UINT64 = 4,
    FWP_BYTE_BLOB_TYPE = 12,
    FWP_V4_ADDR_MASK = 0x100,
    FWP_V6_ADDR_MASK = 0x101,
};

enum FWP_MATCH_TYPE : quint32 { FWP_MATCH_EQUAL = 0 };

struct FWP_BYTE_BLOB
{
    quint32 size = 0;
    quint8* data = nullptr;
};

struct FWP_V4_ADDR_AND_MASK
{
    quint32 addr = 0; // host order
    quint32 mask = 0;
};

struct FWP_V6_ADDR_AND_MASK
{
    quint8 addr[16] = {};
    quint8 prefixLength = 0;
};

struct FWP_VALUE0
{
    FWP_DATA_TYPE type = FWP_EMPTY;
    union {
        quint8 uint8;
        quint16 uint16;
        quint32 uint32;
        quint64* uint64;
        FWP_BYTE_BLOB* byteBlob;
    };
    FWP_VALUE0() : uint64(nullptr) {}
};

struct FWP_CONDITION_VALUE0
{
    FWP_DATA_TYPE type = FWP_EMPTY;
    union {
        quint8 uint8;
        quint16 uint16;
        quint32 uint32;
        quint64* uint64;
        FWP_BYTE_BLOB* byteBlob;
        FWP_V4_ADDR_AND_MASK* v4AddrMask;
        FWP_V6_ADDR_AND_MASK* v6AddrMask;
    };
    FWP_CONDITION_VALUE0() : uint64(nullptr) {}
};

struct FWPM_DISPLAY_DATA0
{
    QString name;
    QString description;
};

struct FWPM_FILTER_CONDITION0
{
    QUuid fieldKey;
    FWP_MATCH_TYPE matchType = FWP_MATCH_EQUAL;
    FWP_CONDITION_VALUE0 conditionValue;
};

// Action types.
constexpr quint32 FWP_ACTION_BLOCK = 0x1001;
constexpr quint32 FWP_ACTION_PERMIT = 0x1002;
constexpr quint32 FWP_ACTION_CALLOUT_TERMINATING = 0x5003;
constexpr quint32 FWP_ACTION_CALLOUT_INSPECTION = 0x6004;
constexpr quint32 FWP_ACTION_CALLOUT_UNKNOWN = 0x4005;

struct FWPM_ACTION0
{
    quint32 type = 0;
    QUuid calloutKey; // for callout actions
};

constexpr quint32 FWPM_FILTER_FLAG_PERSISTENT = 0x1;
constexpr quint32 FWPM_FILTER_FLAG_BOOTTIME = 0x2;
constexpr quint32 FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT = 0x4;
constexpr quint32 FWPM_FILTER_FLAG_CLEAR_ACTION_RIGHT = 0x8;
constexpr quint32 FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED = 0x10;
constexpr quint32 FWPM_FILTER_FLAG_DISABLED = 0x20;
constexpr quint32 FWPM_FILTER_FLAG_INDEXED = 0x40;

struct FWPM_FILTER0
{
    QUuid filterKey; // null: the engine makes one
    FWPM_DISPLAY_DATA0 displayData;
    quint32 flags = 0;
    const QUuid* providerKey = nullptr;
    FWP_BYTE_BLOB providerData;
    QUuid layerKey;
    QUuid subLayerKey; // null: the universal sublayer
    FWP_VALUE0 weight; // FWP_UINT8 0-15, FWP_UINT64 as given, FWP_EMPTY automatic
    quint32 numFilterConditions = 0;
    FWPM_FILTER_CONDITION0* filterCondition = nullptr;
    FWPM_ACTION0 action;
    QUuid providerContextKey; // with FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT
    quint64 filterId = 0;     // set by the engine
    FWP_VALUE0 effectiveWeight;
};

constexpr quint32 FWPM_CALLOUT_FLAG_PERSISTENT = 0x00010000;
constexpr quint32 FWPM_CALLOUT_FLAG_USES_PROVIDER_CONTEXT = 0x00020000;

struct FWPM_CALLOUT0
{
    QUuid calloutKey;
    FWPM_DISPLAY_DATA0 displayData;
    quint32 flags = 0;
    const QUuid* providerKey = nullptr;
    FWP_BYTE_BLOB providerData;
    QUuid applicableLayer;
    quint32 calloutId = 0; // set by the engine
};

constexpr quint32 FWPM_PROVIDER_CONTEXT_FLAG_PERSISTENT = 0x1;
constexpr quint32 FWPM_GENERAL_CONTEXT = 8;

struct FWPM_PROVIDER_CONTEXT1
{
    QUuid providerContextKey;
    FWPM_DISPLAY_DATA0 displayData;
    quint32 flags = 0;
    const QUuid* providerKey = nullptr;
    FWP_BYTE_BLOB providerData;
    quint32 type = 0;
    FWP_BYTE_BLOB* dataBuffer = nullptr; // the FWPM_GENERAL_CONTEXT data
    quint64 providerContextId = 0;       // set by the engine
};

constexpr quint32 FWPM_PROVIDER_FLAG_PERSISTENT = 0x1;

struct FWPM_PROVIDER0
{
    QUuid providerKey;
    FWPM_DISPLAY_DATA0 displayData;
    quint32 flags = 0;
    FWP_BYTE_BLOB providerData;
    QString serviceName;
};

constexpr quint16 FWPM_SUBLAYER_FLAG_PERSISTENT = 0x1;

struct FWPM_SUBLAYER0
{
    QUuid subLayerKey;
    FWPM_DISPLAY_DATA0 displayData;
    quint16 flags = 0;
    const QUuid* providerKey = nullptr;
    FWP_BYTE_BLOB providerData;
    quint16 weight = 0;
};

// A dynamic session's objects go when its handle closes; the program passes none.
struct FWPM_SESSION0
{
    QUuid sessionKey;
    FWPM_DISPLAY_DATA0 displayData;
    quint32 flags = 0;
};

constexpr quint32 FWP_FILTER_ENUM_FULLY_CONTAINED = 0;
constexpr quint32 FWP_FILTER_ENUM_OVERLAPPING = 1;

struct FWPM_FILTER_ENUM_TEMPLATE0
{
    const QUuid* providerKey = nullptr; // null: every provider
    QUuid layerKey;
    quint32 enumType = FWP_FILTER_ENUM_OVERLAPPING;
    quint32 flags = 0;
    void* providerContextTemplate = nullptr;
    quint32 numFilterConditions = 0;
    FWPM_FILTER_CONDITION0* filterCondition = nullptr;
    quint32 actionMask = 0xFFFFFFFFu;
    const QUuid* calloutKey = nullptr;
};

struct FWPM_CALLOUT_ENUM_TEMPLATE0
{
    const QUuid* providerKey = nullptr;
    QUuid layerKey; // null: every layer
};

struct FWPM_PROVIDER_CONTEXT_ENUM_TEMPLATE1
{
    const QUuid* providerKey = nullptr;
    quint32 providerContextType = 0;
};

// Sessions and transactions. One transaction at a time per session: a second begin gives
// FWP_E_TXN_IN_PROGRESS, commit or abort without one FWP_E_NO_TXN_IN_PROGRESS. Inside a transaction every
// change waits for the commit; a failed call leaves the transaction usable; an abort applies nothing.
Status FwpmEngineOpen0(const QString* serverName, quint32 authnService, const void* authIdentity,
                       const FWPM_SESSION0* session, FWP_HANDLE* engineHandle);
Status FwpmEngineClose0(FWP_HANDLE engineHandle);
Status FwpmTransactionBegin0(FWP_HANDLE engineHandle, quint32 flags);
Status FwpmTransactionCommit0(FWP_HANDLE engineHandle);
Status FwpmTransactionAbort0(FWP_HANDLE engineHandle);

Status FwpmProviderAdd0(FWP_HANDLE engineHandle, const FWPM_PROVIDER0* provider, const void* sd);
// *provider is freed with FwpmFreeMemory0.
Status FwpmProviderGetByKey0(FWP_HANDLE engineHandle, const QUuid* key, FWPM_PROVIDER0** provider);
Status FwpmProviderDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key);

Status FwpmSubLayerAdd0(FWP_HANDLE engineHandle, const FWPM_SUBLAYER0* subLayer, const void* sd);
Status FwpmSubLayerGetByKey0(FWP_HANDLE engineHandle, const QUuid* key, FWPM_SUBLAYER0** subLayer);
Status FwpmSubLayerDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key);

// A filter needs its provider, sublayer and layer, its callout (for a callout action, in the same layer)
// and its provider context (with the flag); a persistent filter needs persistent ones
// (FWP_E_LIFETIME_MISMATCH). Nothing that a filter references can be deleted (FWP_E_IN_USE).
Status FwpmFilterAdd0(FWP_HANDLE engineHandle, const FWPM_FILTER0* filter, const void* sd, quint64* id);
Status FwpmFilterDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key);

Status FwpmCalloutAdd0(FWP_HANDLE engineHandle, const FWPM_CALLOUT0* callout, const void* sd, quint32* id);
Status FwpmCalloutDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key);

Status FwpmProviderContextAdd1(FWP_HANDLE engineHandle, const FWPM_PROVIDER_CONTEXT1* context, const void* sd,
                               quint64* id);
Status FwpmProviderContextDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key);

// Enumeration runs over a snapshot taken when the handle is made; each call gives the next entries (at most
// as many as requested), an array freed with FwpmFreeMemory0; fewer than requested means the end.
Status FwpmFilterCreateEnumHandle0(FWP_HANDLE engineHandle, const FWPM_FILTER_ENUM_TEMPLATE0* enumTemplate,
                                   FWP_HANDLE* enumHandle);
Status FwpmFilterEnum0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                       FWPM_FILTER0*** entries, quint32* numEntriesReturned);
Status FwpmFilterDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle);

Status FwpmCalloutCreateEnumHandle0(FWP_HANDLE engineHandle, const FWPM_CALLOUT_ENUM_TEMPLATE0* enumTemplate,
                                    FWP_HANDLE* enumHandle);
Status FwpmCalloutEnum0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                        FWPM_CALLOUT0*** entries, quint32* numEntriesReturned);
Status FwpmCalloutDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle);

Status FwpmProviderContextCreateEnumHandle0(FWP_HANDLE engineHandle,
                                            const FWPM_PROVIDER_CONTEXT_ENUM_TEMPLATE1* enumTemplate,
                                            FWP_HANDLE* enumHandle);
Status FwpmProviderContextEnum1(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                                FWPM_PROVIDER_CONTEXT1*** entries, quint32* numEntriesReturned);
Status FwpmProviderContextDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle);

// The application id of an executable (its device path, lower case, as UTF-16 with terminator); fails with
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a file that does not exist. *appId is freed with
// FwpmFreeMemory0.
Status FwpmGetAppIdFromFileName0(const QString& fileName, FWP_BYTE_BLOB** appId);

// Frees what the engine returned and nulls the pointer.
void FwpmFreeMemory0(void** p);

} // namespace winapi

#include "winapi/wfp.h"
#include "winapi/kernel.h"
#include "winapi/sim/control.h"
#include "winapi/scm.h"
#include "winapi/sim/disk_internal.h"
#include "winapi/sim/machinestore.h"
#include "winapi/sim/simcore.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The filtering platform's objects live in winsim/wfp.json:
//   {"nextId": n, "changes": n, "providers": [...], "subLayers": [...], "filters": [...], "callouts": [...],
//    "contexts": [...]}
// Sessions, open transactions (a working copy of the whole model), enumeration snapshots and memory handed
// to the caller are per process.

namespace winapi {

// Filters and callouts are stored in wfp.json with these layer keys and compared by key alone, so
// changing a value cuts stored objects off from their layer.
const QUuid FWPM_LAYER_ALE_AUTH_CONNECT_V4{0xc38d57d1, 0x05a7, 0x4c33, 0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82};
const QUuid FWPM_LAYER_ALE_AUTH_CONNECT_V6{0x4a72393b, 0x319f, 0x44bc, 0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4};
const QUuid FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V4{0xe1cd9fe7, 0xf4b5, 0x4273, 0x96, 0xc0, 0x59, 0x2e, 0x48, 0x7b, 0x86, 0x50};
const QUuid FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V6{0xa3b42c97, 0x9f04, 0x4672, 0xb8, 0x7e, 0xce, 0xe9, 0xc4, 0x83, 0x25, 0x7f};
const QUuid FWPM_LAYER_ALE_BIND_REDIRECT_V4{0x66978cad, 0xc704, 0x42ac, 0x86, 0xac, 0x7c, 0x1a, 0x23, 0x1b, 0xd2, 0x53};
const QUuid FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4{0xaf80470a, 0x5596, 0x4c13, 0x99, 0x92, 0x53, 0x9e, 0x6f, 0xe5, 0x79, 0x67};
const QUuid FWPM_LAYER_ALE_CONNECT_REDIRECT_V4{0xc6e63c8c, 0xb784, 0x4562, 0xaa, 0x7d, 0x0a, 0x67, 0xcf, 0xca, 0xf9, 0xa3};
const QUuid FWPM_LAYER_INBOUND_IPPACKET_V4{0xc86fd1bf, 0x21cd, 0x497e, 0xa0, 0xbb, 0x17, 0x42, 0x5c, 0x88, 0x5c, 0x58};
const QUuid FWPM_LAYER_OUTBOUND_IPPACKET_V4{0x1e5c9fae, 0x8a84, 0x4135, 0xa3, 0x31, 0x95, 0x0b, 0x54, 0x22, 0x9e, 0xcd};

// readCondition accepts these five fields and conditionHolds evaluates the same five. A new field
// needs a branch in both: without the first its filters are refused, without the second they do
// not match.
const QUuid FWPM_CONDITION_IP_REMOTE_ADDRESS{0xb235ae9a, 0x1d64, 0x49b8, 0xa4, 0x4c, 0x5f, 0xf3, 0xd9, 0x09, 0x50, 0x45};
const QUuid FWPM_CONDITION_IP_LOCAL_INTERFACE{0x4cd62a49, 0x59c3, 0x4969, 0xb7, 0xf3, 0xbd, 0xa5, 0xd3, 0x28, 0x90, 0xa4};
const QUuid FWPM_CONDITION_IP_LOCAL_PORT{0x0c1ba1af, 0x5765, 0x453f, 0xaf, 0x22, 0xa8, 0xf7, 0x91, 0xac, 0x77, 0x5b};
const QUuid FWPM_CONDITION_IP_REMOTE_PORT{0xc35a604d, 0xd22b, 0x4e1a, 0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b};
const QUuid FWPM_CONDITION_ALE_APP_ID{0xd78e1e87, 0x8644, 0x4ea5, 0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71};

namespace {

constexpr QLatin1String kService("wfp");
// Engine and enumeration handles come from one counter that starts here, so an engine handle
// cannot be mistaken for an enumeration handle.
constexpr FWP_HANDLE kFirstEngine = 0x5000;
// The weight of the sublayer named by the null key, which has no object in the model. A sublayer
// of weight 0x9000 is judged before it, one of weight 0x7000 after it.
constexpr quint64 kUniversalSubLayerWeight = 0x8000;

// Decides the form of a remote address condition: on these two layers only a v6 address with a
// prefix length is accepted, on the other known layers only a v4 address with a mask.
bool isV6Layer(const QUuid& layer)
{
    return layer == FWPM_LAYER_ALE_AUTH_CONNECT_V6 || layer == FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V6;
}

bool knownLayer(const QUuid& layer)
{
    // Adding a filter or callout and enumerating filters by template refuse a layer outside this
    // set. A new layer key has to be entered here as well as defined above, and a v6 one also in
    // isV6Layer.
    static const QSet<QUuid> layers{FWPM_LAYER_ALE_AUTH_CONNECT_V4,    FWPM_LAYER_ALE_AUTH_CONNECT_V6,
                                    FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V4, FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V6,
                                    FWPM_LAYER_ALE_BIND_REDIRECT_V4,    FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4,
                                    FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, FWPM_LAYER_INBOUND_IPPACKET_V4,
                                    FWPM_LAYER_OUTBOUND_IPPACKET_V4};
    return layers.contains(layer);
}

// --- The model -----------------------------------------------------------------------------------------

struct Cond
{
    // A condition in normal form: the pointers in the caller's structure have been followed and
    // their contents copied, so it does not depend on the caller's memory. Which members count
    // depends on type; the rest keep their defaults.
    QUuid field;
    quint32 type = 0;
    quint64 value = 0; // integers; v4 address; v6 prefix length
    quint32 mask = 0;  // v4 mask
    QByteArray bytes;  // blob; v6 address
};

// What the five object kinds share, saved and loaded in one place by commonToJson and
// commonFromJson. Filters, callouts and contexts take an id; providers and sublayers keep 0.
struct Common
{
    QUuid key;
    QString name;
    QString description;
    quint32 flags = 0;
    QUuid provider; // null: none
    quint64 id = 0;
};

// Its references to other objects are keys, not pointers, so a model can be copied for a
// transaction and written to JSON as it is. deleteObject refuses to remove an object while such a
// key names it.
struct Filter : Common
{
    QUuid layer;
    QUuid subLayer;
    // Type and value stay as the caller gave them, since an enumeration hands them back;
    // effectiveWeight derives the number used for ordering.
    quint32 weightType = FWP_EMPTY;
    quint64 weightValue = 0;
    QList<Cond> conds;
    quint32 action = 0;
    // Null unless the action is one of the callout kinds, just as context is null unless the
    // filter has the provider context flag. wfpClassify relies on both nulls.
    QUuid callout;
    QUuid context;

    // One number that orders filters within a sublayer. A small weight fills bits 60 to 63 and the
    // condition count starts at bit 48, so weight comes first and at equal weight more conditions
    // win: weight 15 with 2 conditions gives 0xF002000000000000, with 1 condition
    // 0xF001000000000000. A 64-bit weight is used as it is, without the count. With no weight only
    // the count is left, the same as weight 0.
    quint64 effectiveWeight() const
    {
        const quint64 specific = quint64(conds.size()) << 48;
        switch (weightType) {
        case FWP_UINT8: return (weightValue << 60) | specific;
        case FWP_UINT64: return weightValue;
        default: return specific;
        }
    }
};

struct Callout : Common
{
    QUuid layer;
};

// Opaque bytes that a filter can name by key. wfpClassify passes them on with a reported callout;
// nothing here interprets them.
struct Context : Common
{
    quint32 type = 0;
    QByteArray data;
};

struct Provider : Common
{
    // Stored and returned, but not used to find a driver: callouts are tied to services by
    // installCalloutDriver.
    QString serviceName;
};

struct SubLayer : Common
{
    quint16 weight = 0;
};

// The whole state of the platform as one value: a transaction is a copy of it, and a commit writes
// that copy back. The maps iterate in key order, which gives enumerations and the JSON lists their
// order.
struct Model
{
    QMap<QUuid, Provider> providers;
    QMap<QUuid, SubLayer> subLayers;
    QMap<QUuid, Filter> filters;
    QMap<QUuid, Callout> callouts;
    QMap<QUuid, Context> contexts;
    // Serves filters, callouts and contexts together, so an id is unique across the three. As part
    // of the model it goes back when a transaction is aborted, and ids taken inside that
    // transaction are given out again.
    quint64 nextId = 1;
    // Goes up by one for each add or delete. In a transaction the working copy does the counting,
    // so aborted work leaves no trace in it.
    quint64 changes = 0;

    int objectCount() const
    {
        return providers.size() + subLayers.size() + filters.size() + callouts.size() + contexts.size();
    }
};

// 64-bit numbers are written as decimal strings, because a JSON number is read as a double and is
// exact only up to 2^53: 9007199254740993 would come back as 9007199254740992.
QString u64(quint64 v) { return QString::number(v); }
quint64 u64(const QJsonValue& v) { return v.toString().toULongLong(); }
// The null key is written as empty text, which QUuid parses back to null, so an absent provider or
// callout survives saving and loading.
QString uuid(const QUuid& u) { return u.isNull() ? QString() : u.toString(QUuid::WithoutBraces); }
QUuid uuid(const QJsonValue& v) { return QUuid(v.toString()); }

QJsonObject commonToJson(const Common& c)
{
    return QJsonObject{{QStringLiteral("key"), uuid(c.key)},         {QStringLiteral("name"), c.name},
                       {QStringLiteral("description"), c.description}, {QStringLiteral("flags"), double(c.flags)},
                       {QStringLiteral("provider"), uuid(c.provider)}, {QStringLiteral("id"), u64(c.id)}};
}

void commonFromJson(const QJsonObject& o, Common& c)
{
    c.key = uuid(o.value(QStringLiteral("key")));
    c.name = o.value(QStringLiteral("name")).toString();
    c.description = o.value(QStringLiteral("description")).toString();
    // Read as a double and not with toInt: a value with bit 31 set, such as 0x80000000, does not
    // fit an int and would come back as 0.
    c.flags = quint32(o.value(QStringLiteral("flags")).toDouble());
    c.provider = uuid(o.value(QStringLiteral("provider")));
    c.id = u64(o.value(QStringLiteral("id")));
}

// Writes the common members of each object and lets extra add those of its kind. The lambdas in
// toJson and fromJson must name the same members, or a value is lost at the next write, since each
// write rebuilds the document from the model.
template<typename T, typename Extra>
QJsonArray listToJson(const QMap<QUuid, T>& map, Extra extra)
{
    QJsonArray a;
    for (const T& t : map) {
        QJsonObject o = commonToJson(t);
        extra(t, o);
        a.append(o);
    }
    return a;
}

template<typename T, typename Extra>
void listFromJson(const QJsonValue& v, QMap<QUuid, T>& map, Extra extra)
{
    // A missing list reads as an empty array, so an empty document loads as an empty model. If two
    // entries have the same key, the later one stays.
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        T t;
        commonFromJson(o, t);
        extra(o, t);
        map.insert(t.key, t);
    }
}

QJsonObject toJson(const Model& m)
{
    QJsonObject doc;
    doc.insert(QStringLiteral("nextId"), u64(m.nextId));
    doc.insert(QStringLiteral("changes"), u64(m.changes));
    doc.insert(QStringLiteral("providers"), listToJson(m.providers, [](const Provider& p, QJsonObject& o) {
                   o.insert(QStringLiteral("serviceName"), p.serviceName);
               }));
    doc.insert(QStringLiteral("subLayers"), listToJson(m.subLayers, [](const SubLayer& s, QJsonObject& o) {
                   o.insert(QStringLiteral("weight"), s.weight);
               }));
    doc.insert(QStringLiteral("callouts"), listToJson(m.callouts, [](const Callout& c, QJsonObject& o) {
                   o.insert(QStringLiteral("layer"), uuid(c.layer));
               }));
    doc.insert(QStringLiteral("contexts"), listToJson(m.contexts, [](const Context& c, QJsonObject& o) {
                   o.insert(QStringLiteral("type"), double(c.type));
                   // Raw bytes are written as hex text, since a JSON string cannot hold arbitrary
                   // bytes: 0x01 0xFF becomes "01ff".
                   o.insert(QStringLiteral("data"), QString::fromLatin1(c.data.toHex()));
               }));
    doc.insert(QStringLiteral("filters"), listToJson(m.filters, [](const Filter& f, QJsonObject& o) {
                   o.insert(QStringLiteral("layer"), uuid(f.layer));
                   o.insert(QStringLiteral("subLayer"), uuid(f.subLayer));
                   o.insert(QStringLiteral("weightType"), double(f.weightType));
                   o.insert(QStringLiteral("weight"), u64(f.weightValue));
                   o.insert(QStringLiteral("action"), double(f.action));
                   o.insert(QStringLiteral("callout"), uuid(f.callout));
                   o.insert(QStringLiteral("context"), uuid(f.context));
                   QJsonArray conds;
                   // The list keeps the caller's order and any duplicates. A dropped entry would
                   // also change effectiveWeight, which counts them.
                   for (const Cond& c : f.conds)
                       conds.append(QJsonObject{{QStringLiteral("field"), uuid(c.field)},
                                                {QStringLiteral("type"), double(c.type)},
                                                {QStringLiteral("value"), u64(c.value)},
                                                {QStringLiteral("mask"), double(c.mask)},
                                                {QStringLiteral("bytes"), QString::fromLatin1(c.bytes.toHex())}});
                   o.insert(QStringLiteral("conditions"), conds);
               }));
    return doc;
}

Model fromJson(const QJsonObject& doc)
{
    Model m;
    // A document without nextId has to keep the default 1; reading it regardless would give 0.
    if (doc.contains(QStringLiteral("nextId")))
        m.nextId = u64(doc.value(QStringLiteral("nextId")));
    m.changes = u64(doc.value(QStringLiteral("changes")));
    listFromJson(doc.value(QStringLiteral("providers")), m.providers, [](const QJsonObject& o, Provider& p) {
        p.serviceName = o.value(QStringLiteral("serviceName")).toString();
    });
    listFromJson(doc.value(QStringLiteral("subLayers")), m.subLayers, [](const QJsonObject& o, SubLayer& s) {
        s.weight = quint16(o.value(QStringLiteral("weight")).toInt());
    });
    listFromJson(doc.value(QStringLiteral("callouts")), m.callouts, [](const QJsonObject& o, Callout& c) {
        c.layer = uuid(o.value(QStringLiteral("layer")));
    });
    listFromJson(doc.value(QStringLiteral("contexts")), m.contexts, [](const QJsonObject& o, Context& c) {
        c.type = quint32(o.value(QStringLiteral("type")).toDouble());
        c.data = QByteArray::fromHex(o.value(QStringLiteral("data")).toString().toLatin1());
    });
    listFromJson(doc.value(QStringLiteral("filters")), m.filters, [](const QJsonObject& o, Filter& f) {
        f.layer = uuid(o.value(QStringLiteral("layer")));
        f.subLayer = uuid(o.value(QStringLiteral("subLayer")));
        f.weightType = quint32(o.value(QStringLiteral("weightType")).toDouble());
        f.weightValue = u64(o.value(QStringLiteral("weight")));
        f.action = quint32(o.value(QStringLiteral("action")).toDouble());
        f.callout = uuid(o.value(QStringLiteral("callout")));
        f.context = uuid(o.value(QStringLiteral("context")));
        for (const QJsonValue& cv : o.value(QStringLiteral("conditions")).toArray()) {
            const QJsonObject co = cv.toObject();
            Cond c;
            c.field = uuid(co.value(QStringLiteral("field")));
            c.type = quint32(co.value(QStringLiteral("type")).toDouble());
            c.value = u64(co.value(QStringLiteral("value")));
            c.mask = quint32(co.value(QStringLiteral("mask")).toDouble());
            c.bytes = QByteArray::fromHex(co.value(QStringLiteral("bytes")).toString().toLatin1());
            f.conds.append(c);
        }
    });
    return m;
}

// --- Per-process state -----------------------------------------------------------------------------------

struct Session
{
    // While this is set, the session's reads and writes go to working. Otherwise working is an
    // empty model that nobody reads.
    bool inTransaction = false;
    Model working;
};

// A snapshot taken when the enumeration is created, so later adds and deletes do not show in it.
// Only the list that belongs to kind is filled. position is the index of the next entry to hand
// out and runs from 0 to size().
struct Enumeration
{
    FWP_HANDLE engine = 0;
    int kind = 0; // 0 filters, 1 callouts, 2 contexts
    QList<Filter> filters;
    QList<Callout> callouts;
    QList<Context> contexts;
    int position = 0;

    int size() const { return kind == 0 ? filters.size() : kind == 1 ? callouts.size() : contexts.size(); }
};

struct Wfp
{
    QMutex mutex{QMutex::Recursive};
    QHash<FWP_HANDLE, Session> sessions;
    QHash<FWP_HANDLE, Enumeration> enumerations;
    QHash<void*, std::function<void()>> allocations;
    QHash<QUuid, sim::WfpCalloutResult> calloutResults;
    FWP_HANDLE nextHandle = kFirstEngine;

    static Wfp& instance()
    {
        static Wfp* s = [] {
            auto* w = new Wfp;
            sim::addResetHook([w] {
                QMutexLocker lock(&w->mutex);
                w->sessions.clear();
                w->enumerations.clear();
                for (auto& free : w->allocations)
                    free();
                w->allocations.clear();
                w->calloutResults.clear();
            });
            return w;
        }();
        return *s;
    }

    // For a result that is a single heap object and not part of a larger record. The caller must
    // hold mutex, as must code that inserts into allocations directly.
    template<typename T>
    T* allocate(T* p)
    {
        allocations.insert(p, [p] { delete p; });
        return p;
    }
};

// Runs op on the model the session sees: its open transaction's working copy, or the machine's (written back
// when op succeeds and write is set).
Status withModel(FWP_HANDLE engine, bool write, const std::function<Status(Model&)>& op)
{
    // The lock is held until op has run, so op may also use the maps in Wfp, as the get-by-key
    // calls do for allocations.
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.sessions.find(engine);
    if (it == w.sessions.end())
        return ERROR_INVALID_HANDLE;
    // Here op changes the working copy directly and nothing undoes it on failure, so an op must
    // finish all its checks before its first change.
    if (it->inTransaction)
        return op(it->working);
    sim::MachineStore store(kService);
    // A read works on a temporary model; anything op changed in it would be lost.
    if (!write) {
        Model m = fromJson(store.read());
        return op(m);
    }
    Status status = ERROR_SUCCESS;
    // Tells an update that did not call back from one whose op failed. The first gives
    // ERROR_LOCK_VIOLATION, as does a successful op whose result was not stored; a failed op
    // reports its own status.
    bool ran = false;
    const bool stored = store.update([&](QJsonObject& doc) {
        ran = true;
        // The model is loaded inside the update, not before it, so op sees the document as it is
        // when the change is made.
        Model m = fromJson(doc);
        status = op(m);
        if (status != ERROR_SUCCESS)
            return false;
        doc = toJson(m);
        return true;
    });
    if (!ran || (status == ERROR_SUCCESS && !stored))
        return ERROR_LOCK_VIOLATION;
    return status;
}

// Reads the store anew on each call and bypasses open transactions. Two calls in a row may see
// different states, so a caller that needs a consistent picture must keep one result, as
// wfpClassify does.
Model committed() { return fromJson(sim::MachineStore(kService).read()); }

// --- Validation --------------------------------------------------------------------------------------------

bool persistent(const Common& c, quint32 flag) { return (c.flags & flag) != 0; }

// A persistent object may only reference persistent ones.
Status checkProvider(const Model& m, const QUuid& provider, bool isPersistent)
{
    // A provider is optional, but a key that is given must exist in the model at hand, which in a
    // transaction includes providers added by that transaction.
    if (provider.isNull())
        return ERROR_SUCCESS;
    const auto it = m.providers.constFind(provider);
    if (it == m.providers.constEnd())
        return FWP_E_PROVIDER_NOT_FOUND;
    if (isPersistent && !persistent(*it, FWPM_PROVIDER_FLAG_PERSISTENT))
        return FWP_E_LIFETIME_MISMATCH;
    return ERROR_SUCCESS;
}

// The inverse of a contiguous mask is a run of low ones, so adding 1 to it leaves no bit in
// common. For 0xFFFFFF00 the inverse is 0xFF, plus 1 is 0x100, and the AND is 0. For 0xFF00FF00
// the inverse is 0x00FF00FF, plus 1 is 0x00FF0100, and the AND is 0x00FF0000, so it is refused.
// Mask 0 is allowed and matches every v4 address.
bool contiguousMask(quint32 mask) { return mask == 0 || ((~mask + 1) & ~mask) == 0; }

// Checks one condition against its layer and copies it into normal form. A value of the wrong type
// gives FWP_E_TYPE_MISMATCH, a null pointer behind the right type FWP_E_NULL_POINTER. On failure
// out may be partly filled, so the caller has to drop it.
Status readCondition(const FWPM_FILTER_CONDITION0& in, const QUuid& layer, Cond* out)
{
    if (in.matchType != FWP_MATCH_EQUAL)
        return FWP_E_MATCH_TYPE_MISMATCH;
    const FWP_CONDITION_VALUE0& v = in.conditionValue;
    out->field = in.fieldKey;
    out->type = v.type;
    const bool v6 = isV6Layer(layer);
    if (in.fieldKey == FWPM_CONDITION_IP_REMOTE_ADDRESS) {
        // The layer decides which form is right: a v4 mask on a v6 layer passes by both branches
        // and ends in the type mismatch.
        if (v.type == FWP_V4_ADDR_MASK && !v6) {
            if (!v.v4AddrMask)
                return FWP_E_NULL_POINTER;
            if (!contiguousMask(v.v4AddrMask->mask))
                return FWP_E_INVALID_NET_MASK;
            out->value = v.v4AddrMask->addr;
            out->mask = v.v4AddrMask->mask;
            return ERROR_SUCCESS;
        }
        if (v.type == FWP_V6_ADDR_MASK && v6) {
            if (!v.v6AddrMask)
                return FWP_E_NULL_POINTER;
            // conditionHolds uses the prefix to index the 16 address bytes, so a prefix over 128
            // would read past their end.
            if (v.v6AddrMask->prefixLength > 128)
                return FWP_E_INVALID_NET_MASK;
            out->bytes = QByteArray(reinterpret_cast<const char*>(v.v6AddrMask->addr), 16);
            out->value = v.v6AddrMask->prefixLength;
            return ERROR_SUCCESS;
        }
        return FWP_E_TYPE_MISMATCH;
    }
    if (in.fieldKey == FWPM_CONDITION_IP_LOCAL_PORT || in.fieldKey == FWPM_CONDITION_IP_REMOTE_PORT) {
        if (v.type != FWP_UINT16)
            return FWP_E_TYPE_MISMATCH;
        out->value = v.uint16;
        return ERROR_SUCCESS;
    }
    if (in.fieldKey == FWPM_CONDITION_IP_LOCAL_INTERFACE) {
        if (v.type != FWP_UINT64)
            return FWP_E_TYPE_MISMATCH;
        // The interface LUID comes through a pointer, as FWP_UINT64 values do in this API, while
        // the ports above lie in the value itself.
        if (!v.uint64)
            return FWP_E_NULL_POINTER;
        out->value = *v.uint64;
        return ERROR_SUCCESS;
    }
    if (in.fieldKey == FWPM_CONDITION_ALE_APP_ID) {
        if (v.type != FWP_BYTE_BLOB_TYPE)
            return FWP_E_TYPE_MISMATCH;
        // A blob of size 0 may come without a data pointer; its condition then holds only for a
        // flow with an empty appId.
        if (!v.byteBlob || (v.byteBlob->size && !v.byteBlob->data))
            return FWP_E_NULL_POINTER;
        out->bytes = QByteArray(reinterpret_cast<const char*>(v.byteBlob->data), int(v.byteBlob->size));
        return ERROR_SUCCESS;
    }
    return FWP_E_CONDITION_NOT_FOUND;
}

// Builds the filter aside and inserts it after all checks, so a refused filter leaves no entry and
// uses up no id. The order of the checks settles which error is returned when several things are
// wrong: a nameless filter on an unknown layer gives FWP_E_NULL_DISPLAY_NAME.
Status addFilter(Model& m, const FWPM_FILTER0& in, quint64* id)
{
    if (in.displayData.name.isEmpty())
        return FWP_E_NULL_DISPLAY_NAME;
    constexpr quint32 knownFlags = FWPM_FILTER_FLAG_PERSISTENT | FWPM_FILTER_FLAG_BOOTTIME
        | FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT | FWPM_FILTER_FLAG_CLEAR_ACTION_RIGHT
        | FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED | FWPM_FILTER_FLAG_DISABLED | FWPM_FILTER_FLAG_INDEXED;
    if (in.flags & ~knownFlags)
        return FWP_E_INVALID_FLAGS;
    Filter f;
    // A null key asks for a generated one. The call itself returns only the id, so a caller that
    // needs the key must choose it or enumerate.
    f.key = in.filterKey.isNull() ? QUuid::createUuid() : in.filterKey;
    if (m.filters.contains(f.key))
        return FWP_E_ALREADY_EXISTS;
    if (!knownLayer(in.layerKey))
        return FWP_E_LAYER_NOT_FOUND;
    const bool isPersistent = in.flags & FWPM_FILTER_FLAG_PERSISTENT;
    f.provider = in.providerKey ? *in.providerKey : QUuid();
    if (const Status s = checkProvider(m, f.provider, isPersistent))
        return s;
    // The null key stands for the universal sublayer, which needs no object and is open to
    // persistent filters too.
    if (!in.subLayerKey.isNull()) {
        const auto sl = m.subLayers.constFind(in.subLayerKey);
        if (sl == m.subLayers.constEnd())
            return FWP_E_SUBLAYER_NOT_FOUND;
        if (isPersistent && !persistent(*sl, FWPM_SUBLAYER_FLAG_PERSISTENT))
            return FWP_E_LIFETIME_MISMATCH;
    }
    switch (in.action.type) {
    case FWP_ACTION_BLOCK:
    case FWP_ACTION_PERMIT:
        break;
    case FWP_ACTION_CALLOUT_TERMINATING:
    case FWP_ACTION_CALLOUT_INSPECTION:
    case FWP_ACTION_CALLOUT_UNKNOWN: {
        // The callout object must be in the model before the filter that uses it, and for the same
        // layer. Whether a driver has registered it is not asked here; wfpClassify looks at that
        // for each flow.
        const auto c = m.callouts.constFind(in.action.calloutKey);
        if (c == m.callouts.constEnd())
            return FWP_E_CALLOUT_NOT_FOUND;
        if (c->layer != in.layerKey)
            return FWP_E_INCOMPATIBLE_LAYER;
        if (isPersistent && !persistent(*c, FWPM_CALLOUT_FLAG_PERSISTENT))
            return FWP_E_LIFETIME_MISMATCH;
        f.callout = in.action.calloutKey;
        break;
    }
    default:
        return FWP_E_INVALID_ACTION_TYPE;
    }
    // Without the flag a providerContextKey in the input is ignored, not refused, and context
    // stays null.
    if (in.flags & FWPM_FILTER_FLAG_HAS_PROVIDER_CONTEXT) {
        const auto c = m.contexts.constFind(in.providerContextKey);
        if (c == m.contexts.constEnd())
            return FWP_E_PROVIDER_CONTEXT_NOT_FOUND;
        if (isPersistent && !persistent(*c, FWPM_PROVIDER_CONTEXT_FLAG_PERSISTENT))
            return FWP_E_LIFETIME_MISMATCH;
        f.context = in.providerContextKey;
    }
    f.weightType = in.weight.type;
    switch (in.weight.type) {
    case FWP_EMPTY:
        break;
    case FWP_UINT8:
        // effectiveWeight has four bits for this weight, so 15 is the highest. 16 << 60 would
        // leave 64 bits altogether and count as 0.
        if (in.weight.uint8 > 15)
            return FWP_E_INVALID_WEIGHT;
        f.weightValue = in.weight.uint8;
        break;
    case FWP_UINT64:
        if (!in.weight.uint64)
            return FWP_E_NULL_POINTER;
        f.weightValue = *in.weight.uint64;
        break;
    default:
        return FWP_E_TYPE_MISMATCH;
    }
    // A count of 0 needs no array and makes a filter that matches every flow of its layer.
    if (in.numFilterConditions && !in.filterCondition)
        return FWP_E_NULL_POINTER;
    for (quint32 i = 0; i < in.numFilterConditions; ++i) {
        Cond c;
        if (const Status s = readCondition(in.filterCondition[i], in.layerKey, &c))
            return s;
        f.conds.append(c);
    }
    f.name = in.displayData.name;
    f.description = in.displayData.description;
    f.flags = in.flags;
    f.layer = in.layerKey;
    f.subLayer = in.subLayerKey;
    f.action = in.action.type;
    f.id = m.nextId++;
    m.filters.insert(f.key, f);
    ++m.changes;
    if (id)
        *id = f.id;
    return ERROR_SUCCESS;
}

// --- Matching --------------------------------------------------------------------------------------------

bool conditionHolds(const Cond& c, const sim::WfpFlow& flow)
{
    if (c.field == FWPM_CONDITION_IP_REMOTE_ADDRESS) {
        if (c.type == FWP_V4_ADDR_MASK) {
            // toIPv4Address also succeeds for IPv4-mapped IPv6 addresses, hence the protocol test
            // beside ok. Both sides are masked, so host bits left in the stored address do not
            // matter: with mask 0xFFFFFF00 only the upper 24 bits count.
            bool ok = false;
            const quint32 a = flow.remoteAddress.toIPv4Address(&ok);
            return ok && flow.remoteAddress.protocol() == QAbstractSocket::IPv4Protocol
                && (a & c.mask) == (quint32(c.value) & c.mask);
        }
        // What remains is the v6 form, as readCondition lets in no third type for this field.
        if (flow.remoteAddress.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        const Q_IPV6ADDR a = flow.remoteAddress.toIPv6Address();
        const int prefix = int(c.value);
        // Compares the prefix bit by bit, the highest bit of each byte first. Prefix 10 covers all
        // of byte 0 and the masks 0x80 and 0x40 of byte 1. Prefix 0 compares nothing and matches
        // every v6 address.
        for (int bit = 0; bit < prefix; ++bit) {
            const quint8 m = quint8(0x80 >> (bit % 8));
            if ((a[bit / 8] & m) != (quint8(c.bytes.at(bit / 8)) & m))
                return false;
        }
        return true;
    }
    if (c.field == FWPM_CONDITION_IP_LOCAL_PORT)
        return flow.localPort == c.value;
    if (c.field == FWPM_CONDITION_IP_REMOTE_PORT)
        return flow.remotePort == c.value;
    if (c.field == FWPM_CONDITION_IP_LOCAL_INTERFACE)
        return flow.localInterfaceLuid == c.value;
    // Compared byte for byte, terminator included, so a flow's appId must have the form wfpAppId
    // makes.
    if (c.field == FWPM_CONDITION_ALE_APP_ID)
        return flow.appId == c.bytes;
    return false;
}

// Conditions on one field are alternatives; every field present must match.
bool filterMatches(const Filter& f, const sim::WfpFlow& flow)
{
    // The entry of a field turns true once one of its conditions holds. With remote ports 80 and
    // 443 and one app id, a flow to 443 from that app gives true for both fields and matches,
    // while a flow to 22 leaves the port entry false. Without conditions the map is empty, all_of
    // returns true and the filter matches.
    QHash<QUuid, bool> fields;
    for (const Cond& c : f.conds)
        fields[c.field] = fields.value(c.field) || conditionHolds(c, flow);
    return std::all_of(fields.begin(), fields.end(), [](bool b) { return b; });
}

// --- Records handed out ----------------------------------------------------------------------------------

// A filter with everything its pointers point at.
struct FilterRecord
{
    // The pointers in filter lead into the other members, so a record must stay where it was
    // built. recordArray keeps each one behind a unique_ptr and hands out the address of filter
    // alone; that pointer is good only as long as the record lives.
    FWPM_FILTER0 filter;
    QUuid provider;
    std::vector<FWPM_FILTER_CONDITION0> conditions;
    // The values sit behind unique_ptr so that their addresses hold when a vector grows.
    std::vector<std::unique_ptr<quint64>> u64s;
    std::vector<std::unique_ptr<FWP_V4_ADDR_AND_MASK>> v4s;
    std::vector<std::unique_ptr<FWP_V6_ADDR_AND_MASK>> v6s;
    std::vector<std::unique_ptr<FWP_BYTE_BLOB>> blobs;
    std::vector<QByteArray> bytes;

    explicit FilterRecord(const Filter& f)
    {
        filter.filterKey = f.key;
        filter.displayData = {f.name, f.description};
        filter.flags = f.flags;
        // The address given out is that of the record's own copy, because f is gone by the time
        // the caller reads the result.
        provider = f.provider;
        filter.providerKey = provider.isNull() ? nullptr : &provider;
        filter.layerKey = f.layer;
        filter.subLayerKey = f.subLayer;
        filter.weight.type = FWP_DATA_TYPE(f.weightType);
        if (f.weightType == FWP_UINT8) {
            filter.weight.uint8 = quint8(f.weightValue);
        } else if (f.weightType == FWP_UINT64) {
            u64s.push_back(std::make_unique<quint64>(f.weightValue));
            filter.weight.uint64 = u64s.back().get();
        }
        filter.action.type = f.action;
        filter.action.calloutKey = f.callout;
        filter.providerContextKey = f.context;
        filter.filterId = f.id;
        // The ordering weight goes out as a 64-bit value whatever type the filter was given:
        // weight 15 without conditions reads 0xF000000000000000.
        u64s.push_back(std::make_unique<quint64>(f.effectiveWeight()));
        filter.effectiveWeight.type = FWP_UINT64;
        filter.effectiveWeight.uint64 = u64s.back().get();
        bytes.reserve(f.conds.size());
        for (const Cond& c : f.conds) {
            FWPM_FILTER_CONDITION0 out;
            out.fieldKey = c.field;
            out.conditionValue.type = FWP_DATA_TYPE(c.type);
            switch (c.type) {
            case FWP_UINT16: out.conditionValue.uint16 = quint16(c.value); break;
            case FWP_UINT64:
                u64s.push_back(std::make_unique<quint64>(c.value));
                out.conditionValue.uint64 = u64s.back().get();
                break;
            case FWP_V4_ADDR_MASK:
                v4s.push_back(std::make_unique<FWP_V4_ADDR_AND_MASK>(FWP_V4_ADDR_AND_MASK{quint32(c.value), c.mask}));
                out.conditionValue.v4AddrMask = v4s.back().get();
                break;
            case FWP_V6_ADDR_MASK: {
                auto v6 = std::make_unique<FWP_V6_ADDR_AND_MASK>();
                std::copy(c.bytes.begin(), c.bytes.end(), v6->addr);
                v6->prefixLength = quint8(c.value);
                v6s.push_back(std::move(v6));
                out.conditionValue.v6AddrMask = v6s.back().get();
                break;
            }
            case FWP_BYTE_BLOB_TYPE:
                // Calling data() on the stored copy detaches it from the bytes it shares with c,
                // so the blob points at memory that belongs to this record.
                bytes.push_back(c.bytes);
                blobs.push_back(std::make_unique<FWP_BYTE_BLOB>(
                    FWP_BYTE_BLOB{quint32(c.bytes.size()), reinterpret_cast<quint8*>(bytes.back().data())}));
                out.conditionValue.byteBlob = blobs.back().get();
                break;
            }
            conditions.push_back(out);
        }
        // Count and pointer are taken only after the loop, since conditions may move its elements
        // while it grows.
        filter.numFilterConditions = quint32(conditions.size());
        filter.filterCondition = conditions.empty() ? nullptr : conditions.data();
    }
};

// Points into itself, at provider, and so must not be copied or moved, like FilterRecord.
struct CalloutRecord
{
    FWPM_CALLOUT0 callout;
    QUuid provider;
    explicit CalloutRecord(const Callout& c)
    {
        callout.calloutKey = c.key;
        callout.displayData = {c.name, c.description};
        callout.flags = c.flags;
        provider = c.provider;
        callout.providerKey = provider.isNull() ? nullptr : &provider;
        callout.applicableLayer = c.layer;
        // The model keeps 64-bit ids; callout ids go out with 32 bits, here as in FwpmCalloutAdd0.
        callout.calloutId = quint32(c.id);
    }
};

// Two steps of pointers stay within the record: dataBuffer leads to blob, and blob to the bytes of
// data. The caller can follow them until the record is freed.
struct ContextRecord
{
    FWPM_PROVIDER_CONTEXT1 context;
    QUuid provider;
    QByteArray data;
    FWP_BYTE_BLOB blob;
    explicit ContextRecord(const Context& c) : data(c.data)
    {
        context.providerContextKey = c.key;
        context.displayData = {c.name, c.description};
        context.flags = c.flags;
        provider = c.provider;
        context.providerKey = provider.isNull() ? nullptr : &provider;
        context.type = c.type;
        blob = FWP_BYTE_BLOB{quint32(data.size()), reinterpret_cast<quint8*>(data.data())};
        context.dataBuffer = &blob;
        context.providerContextId = c.id;
    }
};

// An array of records, freed as one.
template<typename Record, typename Out, typename In>
Out** recordArray(Wfp& w, const QList<In>& items, Out Record::*member)
{
    // The freeing function holds the records through a shared_ptr, because a std::function must be
    // copyable and a vector of unique_ptr is not. It deletes only the array; the records go when
    // the function itself is erased from allocations.
    auto records = std::make_shared<std::vector<std::unique_ptr<Record>>>();
    // Even an empty batch gets an array, whose one slot is not set. The caller has to go by the
    // returned count and still free the array.
    auto* array = new Out*[std::max(1, items.size())];
    for (int i = 0; i < items.size(); ++i) {
        records->push_back(std::make_unique<Record>(items.at(i)));
        // This is an address inside the heap record, so it holds when the records vector grows.
        array[i] = &(records->back().get()->*member);
    }
    w.allocations.insert(array, [array, records] { delete[] array; });
    return array;
}

// The common part of the three enumeration calls. The handle must belong to this session and to
// this kind, so a callout handle given to the filter call yields FWP_E_INVALID_ENUMERATOR. fill
// runs under the lock, which recordArray needs for allocations.
template<typename Entries>
Status enumerate(FWP_HANDLE engine, FWP_HANDLE enumHandle, int kind, quint32 requested, Entries fill,
                 quint32* returned)
{
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    if (!w.sessions.contains(engine))
        return ERROR_INVALID_HANDLE;
    const auto it = w.enumerations.find(enumHandle);
    if (it == w.enumerations.end() || it->engine != engine || it->kind != kind)
        return FWP_E_INVALID_ENUMERATOR;
    // The request is capped at 0x7fffffff before the cast, so asking for 0xffffffff returns all
    // that is left and not a negative count. With 5 entries and position 3, a request for 10
    // returns 2; the next call returns 0 entries with ERROR_SUCCESS, which marks the end.
    const int count = std::min<int>(int(std::min<quint32>(requested, 0x7fffffff)), it->size() - it->position);
    fill(*it, it->position, count);
    it->position += count;
    *returned = quint32(count);
    return ERROR_SUCCESS;
}

// Copies the objects that take selects, from the transaction's view if one is open, so a later
// commit or abort does not change the enumeration. A handle is used up only after withModel has
// accepted the session.
Status createEnumeration(FWP_HANDLE engine, const std::function<void(const Model&, Enumeration&)>& take,
                         int kind, FWP_HANDLE* enumHandle)
{
    if (!enumHandle)
        return FWP_E_NULL_POINTER;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    Enumeration e;
    e.engine = engine;
    e.kind = kind;
    const Status s = withModel(engine, false, [&](Model& m) {
        take(m, e);
        return ERROR_SUCCESS;
    });
    if (s)
        return s;
    const FWP_HANDLE h = w.nextHandle++;
    w.enumerations.insert(h, e);
    *enumHandle = h;
    return ERROR_SUCCESS;
}

// Drops only the snapshot. Arrays already handed out are records of their own and stay valid until
// they are freed.
Status destroyEnumeration(FWP_HANDLE engine, FWP_HANDLE enumHandle)
{
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.enumerations.find(enumHandle);
    if (it == w.enumerations.end() || it->engine != engine)
        return FWP_E_INVALID_ENUMERATOR;
    w.enumerations.erase(it);
    return ERROR_SUCCESS;
}

// A null pointer means any provider; a pointer to the null key selects the objects that have none.
bool providerMatches(const QUuid* wanted, const QUuid& provider) { return !wanted || *wanted == provider; }

QString keyArg(const QUuid* key) { return key ? key->toString() : QStringLiteral("null"); }

// Deletes one object by key: not found, or referenced by another object (FWP_E_IN_USE), fails.
template<typename T>
Status deleteObject(const char* call, FWP_HANDLE engine, const QUuid* key, QMap<QUuid, T> Model::*map, Status notFound,
                    const std::function<bool(const Model&, const QUuid&)>& inUse)
{
    if (const Status failure = sim::enterCall(call, {keyArg(key)}))
        return failure;
    if (!key)
        return FWP_E_NULL_POINTER;
    return withModel(engine, true, [&](Model& m) -> Status {
        // map is a pointer to member because the Model is known only here: withModel supplies the
        // working copy or one just loaded.
        if (!(m.*map).contains(*key))
            return notFound;
        // This test keeps references in the model from pointing at nothing, so callers must delete
        // the referring objects first. inUse is empty for filters, which no object refers to.
        if (inUse && inUse(m, *key))
            return FWP_E_IN_USE;
        (m.*map).remove(*key);
        ++m.changes;
        return ERROR_SUCCESS;
    });
}

// The standard algorithms get the values of a QMap from its iterators, so pred receives objects,
// not keys.
template<typename Map, typename Pred>
bool anyOf(const Map& map, Pred pred)
{
    return std::any_of(map.begin(), map.end(), pred);
}

} // namespace

// --- Sessions and transactions ---------------------------------------------------------------------------

Status FwpmEngineOpen0(const QString* serverName, quint32 authnService, const void* authIdentity,
                       const FWPM_SESSION0* session, FWP_HANDLE* engineHandle)
{
    Q_UNUSED(authIdentity);
    Q_UNUSED(session);
    if (const Status failure = sim::enterCall("FwpmEngineOpen0"))
        return failure;
    if (!engineHandle)
        return FWP_E_NULL_POINTER;
    if (serverName && !serverName->isEmpty())
        return ERROR_NOT_SUPPORTED; // remote engines are not simulated
    if (authnService != RPC_C_AUTHN_DEFAULT && authnService != 10 /* RPC_C_AUTHN_WINNT */)
        return ERROR_INVALID_PARAMETER;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    // The handle is the only tie to the session: it is known to this process alone and nothing
    // about it is written to the store.
    const FWP_HANDLE h = w.nextHandle++;
    w.sessions.insert(h, Session{});
    *engineHandle = h;
    return ERROR_SUCCESS;
}

Status FwpmEngineClose0(FWP_HANDLE engineHandle)
{
    if (const Status failure = sim::enterCall("FwpmEngineClose0"))
        return failure;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    if (!w.sessions.remove(engineHandle)) // an open transaction goes with it
        return ERROR_INVALID_HANDLE;
    // The closed session's snapshots go too, and their handles stop working. Memory handed out
    // earlier stays until it is freed.
    for (auto it = w.enumerations.begin(); it != w.enumerations.end();)
        it = it->engine == engineHandle ? w.enumerations.erase(it) : std::next(it);
    return ERROR_SUCCESS;
}

Status FwpmTransactionBegin0(FWP_HANDLE engineHandle, quint32 flags)
{
    Q_UNUSED(flags);
    if (const Status failure = sim::enterCall("FwpmTransactionBegin0"))
        return failure;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.sessions.find(engineHandle);
    if (it == w.sessions.end())
        return ERROR_INVALID_HANDLE;
    if (it->inTransaction)
        return FWP_E_TXN_IN_PROGRESS;
    // The copy is taken once, here. The session then works on it alone, and other sessions go on
    // seeing the stored document until the commit.
    it->working = committed();
    it->inTransaction = true;
    return ERROR_SUCCESS;
}

Status FwpmTransactionCommit0(FWP_HANDLE engineHandle)
{
    if (const Status failure = sim::enterCall("FwpmTransactionCommit0"))
        return failure;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.sessions.find(engineHandle);
    if (it == w.sessions.end())
        return ERROR_INVALID_HANDLE;
    if (!it->inTransaction)
        return FWP_E_NO_TXN_IN_PROGRESS;
    // The working copy replaces the whole document in a single update, so the changes of a
    // transaction reach the store together.
    const QJsonObject doc = toJson(it->working);
    if (!sim::MachineStore(kService).update([&](QJsonObject& d) {
            d = doc;
            return true;
        }))
        return ERROR_LOCK_VIOLATION;
    // Reached only when the store took the document. After ERROR_LOCK_VIOLATION the transaction is
    // still open and can be committed again or aborted.
    it->inTransaction = false;
    it->working = Model{};
    return ERROR_SUCCESS;
}

Status FwpmTransactionAbort0(FWP_HANDLE engineHandle)
{
    if (const Status failure = sim::enterCall("FwpmTransactionAbort0"))
        return failure;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.sessions.find(engineHandle);
    if (it == w.sessions.end())
        return ERROR_INVALID_HANDLE;
    if (!it->inTransaction)
        return FWP_E_NO_TXN_IN_PROGRESS;
    // Dropping the working copy is all the undoing needed, as nothing of it was written to the
    // store.
    it->inTransaction = false;
    it->working = Model{};
    return ERROR_SUCCESS;
}

// --- Providers and sublayers -----------------------------------------------------------------------------

Status FwpmProviderAdd0(FWP_HANDLE engineHandle, const FWPM_PROVIDER0* provider, const void* sd)
{
    Q_UNUSED(sd);
    if (const Status failure = sim::enterCall("FwpmProviderAdd0", {provider ? provider->providerKey.toString() : QString()}))
        return failure;
    if (!provider)
        return FWP_E_NULL_POINTER;
    return withModel(engineHandle, true, [&](Model& m) -> Status {
        if (provider->displayData.name.isEmpty())
            return FWP_E_NULL_DISPLAY_NAME;
        // A null key passes this test, because stored providers have a generated key in its place,
        // made just below.
        if (m.providers.contains(provider->providerKey))
            return FWP_E_ALREADY_EXISTS;
        Provider p;
        p.key = provider->providerKey.isNull() ? QUuid::createUuid() : provider->providerKey;
        p.name = provider->displayData.name;
        p.description = provider->displayData.description;
        p.flags = provider->flags;
        p.serviceName = provider->serviceName;
        m.providers.insert(p.key, p);
        ++m.changes;
        return ERROR_SUCCESS;
    });
}

Status FwpmProviderGetByKey0(FWP_HANDLE engineHandle, const QUuid* key, FWPM_PROVIDER0** provider)
{
    if (const Status failure = sim::enterCall("FwpmProviderGetByKey0", {keyArg(key)}))
        return failure;
    if (!key || !provider)
        return FWP_E_NULL_POINTER;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    return withModel(engineHandle, false, [&](Model& m) -> Status {
        const auto it = m.providers.constFind(*key);
        if (it == m.providers.constEnd())
            return FWP_E_PROVIDER_NOT_FOUND;
        // A copy that outlives the model read for this call; the caller releases it with
        // FwpmFreeMemory0.
        auto* p = w.allocate(new FWPM_PROVIDER0);
        p->providerKey = it->key;
        p->displayData = {it->name, it->description};
        p->flags = it->flags;
        p->serviceName = it->serviceName;
        *provider = p;
        return ERROR_SUCCESS;
    });
}

Status FwpmProviderDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key)
{
    return deleteObject("FwpmProviderDeleteByKey0", engineHandle, key, &Model::providers, FWP_E_PROVIDER_NOT_FOUND,
                        [](const Model& m, const QUuid& k) {
                            // All four other kinds can name a provider, so each of their maps is
                            // searched, and a provider can go only after everything it owns.
                            auto uses = [&](const Common& c) { return c.provider == k; };
                            return anyOf(m.subLayers, uses) || anyOf(m.filters, uses) || anyOf(m.callouts, uses)
                                || anyOf(m.contexts, uses);
                        });
}

Status FwpmSubLayerAdd0(FWP_HANDLE engineHandle, const FWPM_SUBLAYER0* subLayer, const void* sd)
{
    Q_UNUSED(sd);
    if (const Status failure = sim::enterCall("FwpmSubLayerAdd0", {subLayer ? subLayer->subLayerKey.toString() : QString()}))
        return failure;
    if (!subLayer)
        return FWP_E_NULL_POINTER;
    return withModel(engineHandle, true, [&](Model& m) -> Status {
        if (subLayer->displayData.name.isEmpty())
            return FWP_E_NULL_DISPLAY_NAME;
        if (m.subLayers.contains(subLayer->subLayerKey))
            return FWP_E_ALREADY_EXISTS;
        SubLayer s;
        s.key = subLayer->subLayerKey.isNull() ? QUuid::createUuid() : subLayer->subLayerKey;
        s.name = subLayer->displayData.name;
        s.description = subLayer->displayData.description;
        s.flags = subLayer->flags;
        s.provider = subLayer->providerKey ? *subLayer->providerKey : QUuid();
        if (const Status st = checkProvider(m, s.provider, s.flags & FWPM_SUBLAYER_FLAG_PERSISTENT))
            return st;
        s.weight = subLayer->weight;
        m.subLayers.insert(s.key, s);
        ++m.changes;
        return ERROR_SUCCESS;
    });
}

Status FwpmSubLayerGetByKey0(FWP_HANDLE engineHandle, const QUuid* key, FWPM_SUBLAYER0** subLayer)
{
    if (const Status failure = sim::enterCall("FwpmSubLayerGetByKey0", {keyArg(key)}))
        return failure;
    if (!key || !subLayer)
        return FWP_E_NULL_POINTER;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    return withModel(engineHandle, false, [&](Model& m) -> Status {
        const auto it = m.subLayers.constFind(*key);
        if (it == m.subLayers.constEnd())
            return FWP_E_SUBLAYER_NOT_FOUND;
        // Keeps the provider key beside the sublayer that points at it. The caller gets the
        // address of s, which is also the key in allocations, while the freeing function deletes
        // the whole record.
        struct Record
        {
            FWPM_SUBLAYER0 s;
            QUuid provider;
        };
        auto* r = new Record;
        r->s.subLayerKey = it->key;
        r->s.displayData = {it->name, it->description};
        r->s.flags = quint16(it->flags);
        r->provider = it->provider;
        r->s.providerKey = r->provider.isNull() ? nullptr : &r->provider;
        r->s.weight = it->weight;
        w.allocations.insert(&r->s, [r] { delete r; });
        *subLayer = &r->s;
        return ERROR_SUCCESS;
    });
}

// Only filters refer to sublayers, so deleting those filters is enough to make the sublayer
// deletable.
Status FwpmSubLayerDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key)
{
    return deleteObject("FwpmSubLayerDeleteByKey0", engineHandle, key, &Model::subLayers, FWP_E_SUBLAYER_NOT_FOUND,
                        [](const Model& m, const QUuid& k) { return anyOf(m.filters, [&](const Filter& f) { return f.subLayer == k; }); });
}

// --- Filters, callouts, provider contexts ----------------------------------------------------------------

Status FwpmFilterAdd0(FWP_HANDLE engineHandle, const FWPM_FILTER0* filter, const void* sd, quint64* id)
{
    Q_UNUSED(sd);
    if (const Status failure = sim::enterCall("FwpmFilterAdd0", {filter ? filter->displayData.name : QString()}))
        return failure;
    if (!filter)
        return FWP_E_NULL_POINTER;
    // The pointers in the filter are followed during this call only; addFilter copies what they
    // lead to.
    return withModel(engineHandle, true, [&](Model& m) { return addFilter(m, *filter, id); });
}

Status FwpmFilterDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key)
{
    return deleteObject("FwpmFilterDeleteByKey0", engineHandle, key, &Model::filters, FWP_E_FILTER_NOT_FOUND, {});
}

// Adds the management object only. A flow's verdict reports the callout once a running driver has
// registered the same key through installCalloutDriver.
Status FwpmCalloutAdd0(FWP_HANDLE engineHandle, const FWPM_CALLOUT0* callout, const void* sd, quint32* id)
{
    Q_UNUSED(sd);
    if (const Status failure = sim::enterCall("FwpmCalloutAdd0", {callout ? callout->calloutKey.toString() : QString()}))
        return failure;
    if (!callout)
        return FWP_E_NULL_POINTER;
    return withModel(engineHandle, true, [&](Model& m) -> Status {
        if (callout->displayData.name.isEmpty())
            return FWP_E_NULL_DISPLAY_NAME;
        Callout c;
        c.key = callout->calloutKey.isNull() ? QUuid::createUuid() : callout->calloutKey;
        if (m.callouts.contains(c.key))
            return FWP_E_ALREADY_EXISTS;
        if (!knownLayer(callout->applicableLayer))
            return FWP_E_LAYER_NOT_FOUND;
        c.provider = callout->providerKey ? *callout->providerKey : QUuid();
        if (const Status s = checkProvider(m, c.provider, callout->flags & FWPM_CALLOUT_FLAG_PERSISTENT))
            return s;
        c.name = callout->displayData.name;
        c.description = callout->displayData.description;
        c.flags = callout->flags;
        // Binding for later filters: addFilter refuses one that uses this callout on another
        // layer.
        c.layer = callout->applicableLayer;
        c.id = m.nextId++;
        m.callouts.insert(c.key, c);
        ++m.changes;
        if (id)
            *id = quint32(c.id);
        return ERROR_SUCCESS;
    });
}

Status FwpmCalloutDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key)
{
    return deleteObject("FwpmCalloutDeleteByKey0", engineHandle, key, &Model::callouts, FWP_E_CALLOUT_NOT_FOUND,
                        [](const Model& m, const QUuid& k) { return anyOf(m.filters, [&](const Filter& f) { return f.callout == k; }); });
}

Status FwpmProviderContextAdd1(FWP_HANDLE engineHandle, const FWPM_PROVIDER_CONTEXT1* context, const void* sd,
                               quint64* id)
{
    Q_UNUSED(sd);
    if (const Status failure = sim::enterCall("FwpmProviderContextAdd1", {context ? context->providerContextKey.toString() : QString()}))
        return failure;
    if (!context)
        return FWP_E_NULL_POINTER;
    return withModel(engineHandle, true, [&](Model& m) -> Status {
        if (context->displayData.name.isEmpty())
            return FWP_E_NULL_DISPLAY_NAME;
        Context c;
        c.key = context->providerContextKey.isNull() ? QUuid::createUuid() : context->providerContextKey;
        if (m.contexts.contains(c.key))
            return FWP_E_ALREADY_EXISTS;
        if (context->type != FWPM_GENERAL_CONTEXT)
            return ERROR_INVALID_PARAMETER; // the only kind simulated
        // Size 0 without a data pointer is accepted and stored as empty data, which
        // wfpProviderContextData returns in the same way as for an unknown key.
        if (!context->dataBuffer || (context->dataBuffer->size && !context->dataBuffer->data))
            return FWP_E_NULL_POINTER;
        c.provider = context->providerKey ? *context->providerKey : QUuid();
        if (const Status s = checkProvider(m, c.provider, context->flags & FWPM_PROVIDER_CONTEXT_FLAG_PERSISTENT))
            return s;
        c.name = context->displayData.name;
        c.description = context->displayData.description;
        c.flags = context->flags;
        c.type = context->type;
        c.data = QByteArray(reinterpret_cast<const char*>(context->dataBuffer->data), int(context->dataBuffer->size));
        c.id = m.nextId++;
        m.contexts.insert(c.key, c);
        ++m.changes;
        if (id)
            *id = c.id;
        return ERROR_SUCCESS;
    });
}

// Contexts are not changed in place: new data means deleting the filters that name the context,
// then the context, and adding them anew.
Status FwpmProviderContextDeleteByKey0(FWP_HANDLE engineHandle, const QUuid* key)
{
    return deleteObject("FwpmProviderContextDeleteByKey0", engineHandle, key, &Model::contexts,
                        FWP_E_PROVIDER_CONTEXT_NOT_FOUND,
                        [](const Model& m, const QUuid& k) { return anyOf(m.filters, [&](const Filter& f) { return f.context == k; }); });
}

// --- Enumeration -----------------------------------------------------------------------------------------

Status FwpmFilterCreateEnumHandle0(FWP_HANDLE engineHandle, const FWPM_FILTER_ENUM_TEMPLATE0* t,
                                   FWP_HANDLE* enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmFilterCreateEnumHandle0"))
        return failure;
    // A template has to name a known layer, so a null layerKey is refused. To get the filters of
    // all layers the caller passes no template.
    if (t && !knownLayer(t->layerKey))
        return FWP_E_LAYER_NOT_FOUND;
    return createEnumeration(engineHandle, [t](const Model& m, Enumeration& e) {
        for (const Filter& f : m.filters) {
            if (t && (f.layer != t->layerKey || !providerMatches(t->providerKey, f.provider)))
                continue;
            // One common bit is enough to select a filter, and a mask of 0 selects none.
            if (t && !(f.action & t->actionMask))
                continue;
            e.filters.append(f);
        }
    }, 0, enumHandle);
}

Status FwpmFilterEnum0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                       FWPM_FILTER0*** entries, quint32* numEntriesReturned)
{
    if (const Status failure = sim::enterCall("FwpmFilterEnum0"))
        return failure;
    if (!entries || !numEntriesReturned)
        return FWP_E_NULL_POINTER;
    // The lambda runs only after the handles have been checked, so on failure the caller's entries
    // pointer is left as it was.
    return enumerate(engineHandle, enumHandle, 0, numEntriesRequested, [&](const Enumeration& e, int from, int n) {
        *entries = recordArray(Wfp::instance(), e.filters.mid(from, n), &FilterRecord::filter);
    }, numEntriesReturned);
}

Status FwpmFilterDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmFilterDestroyEnumHandle0"))
        return failure;
    return destroyEnumeration(engineHandle, enumHandle);
}

Status FwpmCalloutCreateEnumHandle0(FWP_HANDLE engineHandle, const FWPM_CALLOUT_ENUM_TEMPLATE0* t,
                                    FWP_HANDLE* enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmCalloutCreateEnumHandle0"))
        return failure;
    return createEnumeration(engineHandle, [t](const Model& m, Enumeration& e) {
        // Unlike in the filter template, a null layerKey means all layers here, and an unknown
        // layer is no error but gives an empty enumeration.
        for (const Callout& c : m.callouts)
            if (!t || ((t->layerKey.isNull() || c.layer == t->layerKey) && providerMatches(t->providerKey, c.provider)))
                e.callouts.append(c);
    }, 1, enumHandle);
}

Status FwpmCalloutEnum0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                        FWPM_CALLOUT0*** entries, quint32* numEntriesReturned)
{
    if (const Status failure = sim::enterCall("FwpmCalloutEnum0"))
        return failure;
    if (!entries || !numEntriesReturned)
        return FWP_E_NULL_POINTER;
    return enumerate(engineHandle, enumHandle, 1, numEntriesRequested, [&](const Enumeration& e, int from, int n) {
        *entries = recordArray(Wfp::instance(), e.callouts.mid(from, n), &CalloutRecord::callout);
    }, numEntriesReturned);
}

Status FwpmCalloutDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmCalloutDestroyEnumHandle0"))
        return failure;
    return destroyEnumeration(engineHandle, enumHandle);
}

Status FwpmProviderContextCreateEnumHandle0(FWP_HANDLE engineHandle, const FWPM_PROVIDER_CONTEXT_ENUM_TEMPLATE1* t,
                                            FWP_HANDLE* enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmProviderContextCreateEnumHandle0"))
        return failure;
    return createEnumeration(engineHandle, [t](const Model& m, Enumeration& e) {
        // A providerContextType of 0 selects contexts of any type.
        for (const Context& c : m.contexts)
            if (!t || (providerMatches(t->providerKey, c.provider) && (!t->providerContextType || c.type == t->providerContextType)))
                e.contexts.append(c);
    }, 2, enumHandle);
}

Status FwpmProviderContextEnum1(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle, quint32 numEntriesRequested,
                                FWPM_PROVIDER_CONTEXT1*** entries, quint32* numEntriesReturned)
{
    if (const Status failure = sim::enterCall("FwpmProviderContextEnum1"))
        return failure;
    if (!entries || !numEntriesReturned)
        return FWP_E_NULL_POINTER;
    return enumerate(engineHandle, enumHandle, 2, numEntriesRequested, [&](const Enumeration& e, int from, int n) {
        *entries = recordArray(Wfp::instance(), e.contexts.mid(from, n), &ContextRecord::context);
    }, numEntriesReturned);
}

Status FwpmProviderContextDestroyEnumHandle0(FWP_HANDLE engineHandle, FWP_HANDLE enumHandle)
{
    if (const Status failure = sim::enterCall("FwpmProviderContextDestroyEnumHandle0"))
        return failure;
    return destroyEnumeration(engineHandle, enumHandle);
}

// --- Application ids and memory --------------------------------------------------------------------------

Status FwpmGetAppIdFromFileName0(const QString& fileName, FWP_BYTE_BLOB** appId)
{
    if (const Status failure = sim::enterCall("FwpmGetAppIdFromFileName0", {fileName}))
        return failure;
    if (!appId)
        return FWP_E_NULL_POINTER;
    // The platform opens the file to find its device path, so a missing file fails as opening it would.
    Status pathError = ERROR_SUCCESS;
    const QString host = sim::hostPath(fileName, &pathError);
    if (pathError != ERROR_SUCCESS)
        return pathError;
    const QFileInfo file(host);
    if (!file.exists())
        return QFileInfo(file.path()).isDir() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    const QByteArray id = sim::wfpAppId(fileName);
    struct Record
    {
        FWP_BYTE_BLOB blob;
        QByteArray bytes;
    };
    auto* r = new Record{FWP_BYTE_BLOB{}, id};
    r->blob = FWP_BYTE_BLOB{quint32(r->bytes.size()), reinterpret_cast<quint8*>(r->bytes.data())};
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    w.allocations.insert(&r->blob, [r] { delete r; });
    *appId = &r->blob;
    return ERROR_SUCCESS;
}

// Frees what lies behind a pointer handed out by these calls and clears the caller's variable, so
// a second call with that variable does nothing. It must get the pointer that was handed out: the
// entries of an enumeration array have no keys of their own in the map and go with the array.
void FwpmFreeMemory0(void** p)
{
    if (!p || !*p)
        return;
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    const auto it = w.allocations.find(*p);
    // A pointer that is not in the map, such as one already freed by a reset, is only cleared and
    // not freed again.
    if (it != w.allocations.end()) {
        it.value()();
        w.allocations.erase(it);
    }
    *p = nullptr;
}

namespace sim {

QByteArray wfpAppId(const QString& path)
{
    // "\device\harddiskvolume3\..." for C:, one volume per drive letter; the host's own files on
    // "\device\harddiskvolume0". Lower case, UTF-16 with terminator.
    QString rest = path;
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    int volume = 0;
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter()) {
        volume = rest.at(0).toUpper().unicode() - 'A' + 1;
        rest = rest.mid(2);
    }
    if (!rest.startsWith(QLatin1Char('\\')))
        rest.prepend(QLatin1Char('\\'));
    const QString device = (QStringLiteral("\\device\\harddiskvolume%1").arg(volume) + rest).toLower();
    QByteArray bytes(reinterpret_cast<const char*>(device.utf16()), (device.size() + 1) * 2);
    return bytes;
}

QByteArray wfpSnapshot()
{
    return QJsonDocument(toJson(committed())).toJson(QJsonDocument::Compact);
}

void wfpRestore(const QByteArray& snapshot)
{
    const QJsonObject doc = QJsonDocument::fromJson(snapshot).object();
    MachineStore(kService).update([&](QJsonObject& d) {
        d = doc;
        return true;
    });
}

namespace {

// The callouts that the callout drivers running now have registered.
QSet<QUuid> registeredCallouts()
{
    // Nothing is cached: the service state is asked on each call, so once a driver's service
    // stops, its callouts are gone from the next verdict.
    QSet<QUuid> keys;
    const QJsonObject doc = MachineStore(QStringLiteral("wfpdrivers")).read();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (serviceInfo(it.key()).state != SERVICE_RUNNING)
            continue;
        // The lists are merged, so a callout that two drivers name counts while either of them
        // runs.
        for (const QJsonValue& k : it.value().toArray())
            keys.insert(QUuid(k.toString()));
    }
    return keys;
}

} // namespace

namespace {

enum class Decision { None, Permit, Block };

// What one matching filter returns for the flow, and whether that is a callout's own block.
Decision filterDecision(const Filter& f, const QSet<QUuid>& registered, bool* calloutBlock, bool* reached)
{
    *calloutBlock = false;
    *reached = false;
    if (f.action == FWP_ACTION_PERMIT)
        return Decision::Permit;
    if (f.action == FWP_ACTION_BLOCK)
        return Decision::Block;
    if (!registered.contains(f.callout)) {
        // An unregistered callout cannot inspect; a filter that would have decided decides by its flag.
        if (f.action == FWP_ACTION_CALLOUT_INSPECTION)
            return Decision::None;
        return (f.flags & FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED) ? Decision::Permit : Decision::Block;
    }
    *reached = true;
    if (f.action == FWP_ACTION_CALLOUT_INSPECTION)
        return Decision::None;
    const Wfp& w = Wfp::instance();
    const WfpCalloutResult result = w.calloutResults.value(f.callout, WfpCalloutResult::Continue);
    Decision d = result == WfpCalloutResult::Permit ? Decision::Permit
        : result == WfpCalloutResult::Block        ? Decision::Block
                                                   : Decision::None;
    if (f.action == FWP_ACTION_CALLOUT_TERMINATING && d == Decision::None)
        d = Decision::Block; // a terminating callout must decide
    *calloutBlock = d == Decision::Block;
    return d;
}

WfpVerdict classify(const Model& m, const QSet<QUuid>& registered, const WfpFlow& flow)
{
    // Filters of the flow's layer by sublayer.
    QMap<QUuid, QList<const Filter*>> bySubLayer;
    for (const Filter& f : m.filters)
        if (f.layer == flow.layer && !(f.flags & FWPM_FILTER_FLAG_DISABLED))
            bySubLayer[f.subLayer].append(&f);
    auto subLayerWeight = [&](const QUuid& key) {
        return key.isNull() ? kUniversalSubLayerWeight : quint64(m.subLayers.value(key).weight);
    };
    QList<QUuid> order = bySubLayer.keys();
    std::stable_sort(order.begin(), order.end(),
                     [&](const QUuid& a, const QUuid& b) { return subLayerWeight(a) > subLayerWeight(b); });

    WfpVerdict verdict;
    Decision decided = Decision::None;
    bool hardPermit = false;
    for (const QUuid& sl : qAsConst(order)) {
        QList<const Filter*> filters = bySubLayer.value(sl);
        std::stable_sort(filters.begin(), filters.end(), [](const Filter* a, const Filter* b) {
            return a->effectiveWeight() != b->effectiveWeight() ? a->effectiveWeight() > b->effectiveWeight()
                                                                : a->id < b->id;
        });
        // Highest weight first; the first permit or block ends the sublayer.
        for (const Filter* f : qAsConst(filters)) {
            if (!filterMatches(*f, flow))
                continue;
            bool calloutBlock = false;
            bool reached = false;
            const Decision d = filterDecision(*f, registered, &calloutBlock, &reached);
            if (reached)
                verdict.callouts.append(WfpCalloutCall{f->callout, f->key, f->action,
                                                       f->context.isNull() ? QByteArray() : m.contexts.value(f->context).data});
            if (d == Decision::None)
                continue;
            // Across sublayers: a block overrides a permit unless the permit is hard and the block is not a
            // callout's; a block stays whatever lower sublayers say.
            if (d == Decision::Block && decided != Decision::Block && !(hardPermit && !calloutBlock)) {
                decided = Decision::Block;
                verdict.filterKey = f->key;
                verdict.subLayerKey = sl;
            } else if (d == Decision::Permit && decided != Decision::Block) {
                // A hard permit holds from its sublayer down, also below a plain permit of a higher one.
                const bool hard = f->flags & FWPM_FILTER_FLAG_CLEAR_ACTION_RIGHT;
                if (decided == Decision::None || (hard && !hardPermit)) {
                    verdict.filterKey = f->key;
                    verdict.subLayerKey = sl;
                }
                decided = Decision::Permit;
                hardPermit = hardPermit || hard;
            }
            break;
        }
    }
    verdict.permitted = decided != Decision::Block;
    return verdict;
}

} // namespace

WfpVerdict wfpClassify(const WfpFlow& flow) { return wfpClassify(QList<WfpFlow>{flow}).value(0); }

QList<WfpVerdict> wfpClassify(const QList<WfpFlow>& flows)
{
    const Model m = committed();
    const QSet<QUuid> registered = registeredCallouts();
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    QList<WfpVerdict> out;
    out.reserve(flows.size());
    for (const WfpFlow& flow : flows)
        out.append(classify(m, registered, flow));
    return out;
}

void setCalloutResult(const QUuid& calloutKey, WfpCalloutResult result)
{
    Wfp& w = Wfp::instance();
    QMutexLocker lock(&w.mutex);
    w.calloutResults.insert(calloutKey, result);
}

void installCalloutDriver(const QString& serviceName, const QList<QUuid>& calloutKeys)
{
    // A second call for the same service replaces its list. The name is stored in lower case, so
    // spellings that differ only in case mean one driver.
    MachineStore(QStringLiteral("wfpdrivers")).update([&](QJsonObject& doc) {
        QJsonArray keys;
        for (const QUuid& k : calloutKeys)
            keys.append(k.toString());
        doc.insert(serviceName.toLower(), keys);
        return true;
    });
}

bool calloutRegistered(const QUuid& calloutKey) { return registeredCallouts().contains(calloutKey); }

QList<WfpFilterInfo> wfpFilters()
{
    QList<WfpFilterInfo> result;
    // The loop binds to a member of the temporary Model, which keeps the whole Model alive until
    // the loop ends.
    for (const Filter& f : committed().filters)
        result.append(WfpFilterInfo{f.key, f.name, f.layer, f.subLayer, f.provider,
                                    f.weightType == FWP_UINT8 ? int(f.weightValue) : -1, f.action, f.flags,
                                    f.context, f.conds.size()});
    return result;
}

QByteArray wfpProviderContextData(const QUuid& key)
{
    // A context added in a transaction still open is not found here until the commit.
    for (const Context& c : committed().contexts)
        if (c.key == key)
            return c.data;
    return QByteArray();
}

int wfpObjectCount() { return committed().objectCount(); }

// A transaction counts by its single steps: one that adds a provider and two filters raises this
// by 3 when it commits.
quint64 wfpChangeCount() { return committed().changes; }

} // namespace sim
} // namespace winapi

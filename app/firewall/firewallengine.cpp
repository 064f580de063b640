#include "firewall/firewallengine.h"

#include "core/error.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFirewall, "firewall")

#define ZV_FIREWALL_HERE (ErrorLocation{&lcFirewall(), __FILE__, __LINE__})

using namespace winapi;

// Persistent objects from earlier runs are found through these two keys, so changing either would
// leave the old objects behind, out of reach of removeAll() and uninstallProvider().
const QUuid zvProviderKey{0x08de3850, 0xa416, 0x4c47, 0xb3, 0xad, 0x65, 0x7c, 0x5e, 0xf1, 0x40, 0xfb};
const QUuid zvSubLayerKey{0xf31e288d, 0xde5a, 0x4522, 0x94, 0x58, 0xde, 0x14, 0xeb, 0xd0, 0xa3, 0xf8};

namespace {

const QString kProviderName = QStringLiteral("Zentrava Firewall");
const QString kProviderDescription = QStringLiteral("Implements privacy filtering features of Zentrava.");
const QString kCalloutName = QStringLiteral("Zentrava VPN WFP Callout");
const QString kContextName = QStringLiteral("Zentrava WFP Provider Context");

// Version 6.2 is Windows 8. The persistent flag keeps a filter in place across restarts, so it
// goes away only when deleted.
quint32 filterFlagsForSystem()
{
    return IsWindowsVersionOrGreater(6, 2, 0) ? FWPM_FILTER_FLAG_PERSISTENT | FWPM_FILTER_FLAG_INDEXED
                                              : FWPM_FILTER_FLAG_PERSISTENT;
}

} // namespace

// Set by a function call during static initialization, so initializers in other source files must
// not rely on it.
const quint32 zvFilterFlags = filterFlagsForSystem();

// A layer that gets filters or callouts must be listed here, or removeAll() and
// checkLeakedObjects() will not visit it.
const QList<QUuid>& firewallLayers()
{
    static const QList<QUuid> layers{FWPM_LAYER_ALE_AUTH_CONNECT_V4,     FWPM_LAYER_ALE_AUTH_CONNECT_V6,
                                     FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V4, FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V6,
                                     FWPM_LAYER_ALE_BIND_REDIRECT_V4,    FWPM_LAYER_ALE_FLOW_ESTABLISHED_V4,
                                     FWPM_LAYER_ALE_CONNECT_REDIRECT_V4, FWPM_LAYER_INBOUND_IPPACKET_V4,
                                     FWPM_LAYER_OUTBOUND_IPPACKET_V4};
    return layers;
}

// The caller still sets layer and action. providerKey points at the global constant, so the record
// can be copied freely without that pointer dangling.
void initFilter(FWPM_FILTER0& filter)
{
    filter = FWPM_FILTER0{};
    filter.filterKey = QUuid::createUuid();
    filter.flags = zvFilterFlags;
    filter.displayData = {kProviderName, kProviderDescription};
    filter.providerKey = &zvProviderKey;
    filter.subLayerKey = zvSubLayerKey;
    // An 8-bit weight selects one of the ranges 0 to 15, and WFP works out the exact weight within
    // it. Callers then change only the uint8 value.
    filter.weight.type = FWP_UINT8;
    filter.weight.uint8 = 0;
}

// calloutKey has to be the key the driver registers for this layer; unlike a filter key it is not
// generated here.
void initCallout(FWPM_CALLOUT0& callout, const QUuid& layerKey, const QUuid& calloutKey)
{
    callout = FWPM_CALLOUT0{};
    callout.calloutKey = calloutKey;
    callout.applicableLayer = layerKey;
    callout.displayData = {kCalloutName, kCalloutName};
    callout.flags = FWPM_CALLOUT_FLAG_PERSISTENT | FWPM_CALLOUT_FLAG_USES_PROVIDER_CONTEXT;
    callout.providerKey = &zvProviderKey;
}

// dataBuffer points at the blob inside the same record. Do not copy or move the record after this
// call: the copy would still point into the first one. The bytes at data must also stay alive
// until the context has been added.
void initProviderContext(FirewallProviderContext& record, quint8* data, quint32 size)
{
    record = FirewallProviderContext{};
    FWPM_PROVIDER_CONTEXT1& c = record.context;
    c.providerContextKey = QUuid::createUuid();
    c.displayData = {kContextName, kContextName};
    c.flags = FWPM_PROVIDER_CONTEXT_FLAG_PERSISTENT;
    c.providerKey = &zvProviderKey;
    c.type = FWPM_GENERAL_CONTEXT;
    record.blob = FWP_BYTE_BLOB{size, data};
    c.dataBuffer = &record.blob;
}

FirewallEngine::FirewallEngine(QObject* parent) : QObject(parent) {}

FirewallEngine::~FirewallEngine()
{
    if (m_handle)
        check(FwpmEngineClose0(m_handle), "FwpmEngineClose0");
}

// Success leaves the remembered failure untouched, so lastFailure() may describe a call made well
// before the latest one.
bool FirewallEngine::check(Status status, const char* call)
{
    if (status == ERROR_SUCCESS)
        return true;
    m_lastFailure = status;
    m_lastFailedCall = QString::fromLatin1(call);
    qCritical() << call << "failed:" << SystemError(ZV_FIREWALL_HERE, int(status));
    return false;
}

bool FirewallEngine::open()
{
    // No session record: nothing the program adds is tied to this handle's lifetime.
    FWP_HANDLE handle = 0;
    if (!check(FwpmEngineOpen0(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, nullptr, &handle), "FwpmEngineOpen0"))
        return false;
    m_handle = handle;
    return true;
}

// Looks each object up and adds it only when WFP reports it as not found; another lookup error
// ends the installation. The provider comes first because the sublayer refers to it by key.
bool FirewallEngine::installProvider()
{
    FWPM_PROVIDER0* existing = nullptr;
    Status status = FwpmProviderGetByKey0(m_handle, &zvProviderKey, &existing);
    if (status == ERROR_SUCCESS) {
        // The lookup allocates the record, and only its existence matters here, so it is freed at
        // once.
        FwpmFreeMemory0(reinterpret_cast<void**>(&existing));
    } else if (status == FWP_E_PROVIDER_NOT_FOUND) {
        FWPM_PROVIDER0 provider;
        provider.providerKey = zvProviderKey;
        provider.displayData = {kProviderName, kProviderDescription};
        provider.flags = FWPM_PROVIDER_FLAG_PERSISTENT;
        if (!check(FwpmProviderAdd0(m_handle, &provider, nullptr), "FwpmProviderAdd0"))
            return false;
        qInfo() << "Installed WFP provider";
    } else {
        // The status is already known to be a failure, so check() logs it and returns false.
        return check(status, "FwpmProviderGetByKey0");
    }

    FWPM_SUBLAYER0* existingSubLayer = nullptr;
    status = FwpmSubLayerGetByKey0(m_handle, &zvSubLayerKey, &existingSubLayer);
    if (status == ERROR_SUCCESS) {
        FwpmFreeMemory0(reinterpret_cast<void**>(&existingSubLayer));
        return true;
    }
    if (status != FWP_E_SUBLAYER_NOT_FOUND)
        return check(status, "FwpmSubLayerGetByKey0");
    FWPM_SUBLAYER0 subLayer;
    subLayer.subLayerKey = zvSubLayerKey;
    subLayer.displayData = {kProviderName, kProviderDescription};
    subLayer.flags = FWPM_SUBLAYER_FLAG_PERSISTENT;
    subLayer.providerKey = &zvProviderKey;
    // WFP evaluates sublayers with a higher weight first, so this number places the program's
    // filters relative to other sublayers.
    subLayer.weight = 9000;
    if (!check(FwpmSubLayerAdd0(m_handle, &subLayer, nullptr), "FwpmSubLayerAdd0"))
        return false;
    qInfo() << "Installed WFP sublayer";
    return true;
}

// An object that is already gone counts as removed. The sublayer goes first because it refers to
// the provider, and WFP refuses to delete either while something still uses it, so filters and
// callouts must be removed beforehand.
bool FirewallEngine::uninstallProvider()
{
    bool ok = true;
    Status status = FwpmSubLayerDeleteByKey0(m_handle, &zvSubLayerKey);
    if (status == ERROR_SUCCESS)
        qInfo() << "Removed WFP sublayer";
    else if (status != FWP_E_SUBLAYER_NOT_FOUND)
        ok = check(status, "FwpmSubLayerDeleteByKey0");
    // Tried even when the sublayer could not be removed. In the failure case check() stands before
    // ok in the expression, so this error is logged whatever happened earlier.
    status = FwpmProviderDeleteByKey0(m_handle, &zvProviderKey);
    if (status == ERROR_SUCCESS)
        qInfo() << "Removed WFP provider";
    else if (status != FWP_E_PROVIDER_NOT_FOUND)
        ok = check(status, "FwpmProviderDeleteByKey0") && ok;
    return ok;
}

// The numeric id is used only for the log. Callers keep the returned key, and a null key means
// nothing was added.
QUuid FirewallEngine::addCallout(const FWPM_CALLOUT0& callout)
{
    quint32 id = 0;
    if (!check(FwpmCalloutAdd0(m_handle, &callout, nullptr, &id), "FwpmCalloutAdd0"))
        return QUuid();
    qInfo() << "rule added" << id;
    return callout.calloutKey;
}

QUuid FirewallEngine::addFilter(const FWPM_FILTER0& filter)
{
    quint64 id = 0;
    if (!check(FwpmFilterAdd0(m_handle, &filter, nullptr, &id), "FwpmFilterAdd0"))
        return QUuid();
    return filter.filterKey;
}

QUuid FirewallEngine::addProviderContext(const FWPM_PROVIDER_CONTEXT1& context)
{
    quint64 id = 0;
    if (!check(FwpmProviderContextAdd1(m_handle, &context, nullptr, &id), "FwpmProviderContextAdd1"))
        return QUuid();
    qInfo() << "rule added" << context.providerContextKey;
    return context.providerContextKey;
}

// In the three remove methods a missing object is a failure, unlike in uninstallProvider().
bool FirewallEngine::removeCallout(const QUuid& key)
{
    return check(FwpmCalloutDeleteByKey0(m_handle, &key), "FwpmCalloutDeleteByKey0");
}

bool FirewallEngine::removeFilter(const QUuid& key)
{
    return check(FwpmFilterDeleteByKey0(m_handle, &key), "FwpmFilterDeleteByKey0");
}

bool FirewallEngine::removeProviderContext(const QUuid& key)
{
    return check(FwpmProviderContextDeleteByKey0(m_handle, &key), "FwpmProviderContextDeleteByKey0");
}

bool FirewallEngine::removeCalloutIfPresent(const QUuid& key)
{
    return removeCallout(key) || m_lastFailure == FWP_E_CALLOUT_NOT_FOUND;
}

bool FirewallEngine::removeFilterIfPresent(const QUuid& key)
{
    return removeFilter(key) || m_lastFailure == FWP_E_FILTER_NOT_FOUND;
}

bool FirewallEngine::removeProviderContextIfPresent(const QUuid& key)
{
    return removeProviderContext(key) || m_lastFailure == FWP_E_PROVIDER_CONTEXT_NOT_FOUND;
}

namespace {

// These overloads let walkObjects read the key without knowing the record kind.
QUuid keyOf(const FWPM_FILTER0* r) { return r->filterKey; }
QUuid keyOf(const FWPM_CALLOUT0* r) { return r->calloutKey; }
QUuid keyOf(const FWPM_PROVIDER_CONTEXT1* r) { return r->providerContextKey; }

// One enumeration procedure for the three kinds: pages of at most enumPageSize, each object handed to act
// by its key; a failing act makes the result false and the walk goes on.
template<typename Record, typename Template>
bool walkObjects(FWP_HANDLE engine, const Template& tmpl,
                 Status (*create)(FWP_HANDLE, const Template*, FWP_HANDLE*),
                 Status (*enumerate)(FWP_HANDLE, FWP_HANDLE, quint32, Record***, quint32*),
                 Status (*destroy)(FWP_HANDLE, FWP_HANDLE), const char* const (&names)[3],
                 const std::function<bool(Status, const char*)>& check, const std::function<bool(const QUuid&)>& act)
{
    // names holds the create, enumerate and destroy call names, in that order, for the failure
    // log.
    FWP_HANDLE enumHandle = 0;
    if (!check(create(engine, &tmpl, &enumHandle), names[0]))
        return false;
    bool ok = true;
    for (;;) {
        Record** entries = nullptr;
        quint32 count = 0;
        if (!check(enumerate(engine, enumHandle, FirewallEngine::enumPageSize, &entries, &count), names[1])) {
            // Leaves the loop instead of returning, so the enumeration handle is still destroyed
            // below.
            ok = false;
            break;
        }
        for (quint32 i = 0; i < count; ++i)
            if (entries[i] && !act(keyOf(entries[i])))
                ok = false;
        // One call frees the whole page, array and records together, so the keys must be used
        // before this point.
        FwpmFreeMemory0(reinterpret_cast<void**>(&entries));
        // A page that is not full is the last. With 250 objects the pages hold 100, 100 and 50;
        // with 200, a third, empty page ends the loop.
        if (count < FirewallEngine::enumPageSize)
            break;
    }
    // A failure here is logged but does not change the result, which speaks only for the
    // enumeration and act.
    check(destroy(engine, enumHandle), names[2]);
    return ok;
}

} // namespace

// Picks the template and the WFP functions for the kind and passes them to walkObjects. With
// remove false the callback only logs and returns true, so finding leaked objects is not a
// failure.
bool FirewallEngine::forEachObject(Kind kind, const QUuid& layerKey, bool remove)
{
    auto checkCall = [this](Status status, const char* call) { return check(status, call); };
    static const char* const filterCalls[3] = {"FwpmFilterCreateEnumHandle0", "FwpmFilterEnum0",
                                               "FwpmFilterDestroyEnumHandle0"};
    static const char* const calloutCalls[3] = {"FwpmCalloutCreateEnumHandle0", "FwpmCalloutEnum0",
                                                "FwpmCalloutDestroyEnumHandle0"};
    static const char* const contextCalls[3] = {"FwpmProviderContextCreateEnumHandle0", "FwpmProviderContextEnum1",
                                                "FwpmProviderContextDestroyEnumHandle0"};
    switch (kind) {
    case Kind::Filter: {
        FWPM_FILTER_ENUM_TEMPLATE0 tmpl;
        tmpl.providerKey = &zvProviderKey;
        tmpl.layerKey = layerKey;
        // Without conditions in the template, overlapping matches the provider's filters in this
        // layer whatever their conditions.
        tmpl.enumType = FWP_FILTER_ENUM_OVERLAPPING;
        // All bits set, so filters of every action type are returned.
        tmpl.actionMask = 0xFFFFFFFFu;
        return walkObjects<FWPM_FILTER0>(m_handle, tmpl, &FwpmFilterCreateEnumHandle0, &FwpmFilterEnum0,
                                         &FwpmFilterDestroyEnumHandle0, filterCalls, checkCall, [&](const QUuid& key) {
            if (remove)
                return removeFilter(key);
            qWarning() << "WFP filter leaked:" << key << "in" << layerKey;
            return true;
        });
    }
    case Kind::Callout: {
        FWPM_CALLOUT_ENUM_TEMPLATE0 tmpl;
        tmpl.providerKey = &zvProviderKey;
        tmpl.layerKey = layerKey;
        return walkObjects<FWPM_CALLOUT0>(m_handle, tmpl, &FwpmCalloutCreateEnumHandle0, &FwpmCalloutEnum0,
                                          &FwpmCalloutDestroyEnumHandle0, calloutCalls, checkCall, [&](const QUuid& key) {
            if (remove)
                return removeCallout(key);
            qWarning() << "WFP callout leaked:" << key << "in" << layerKey;
            return true;
        });
    }
    // Provider contexts belong to no layer, so layerKey is ignored for this kind.
    case Kind::Context: {
        FWPM_PROVIDER_CONTEXT_ENUM_TEMPLATE1 tmpl;
        tmpl.providerKey = &zvProviderKey;
        tmpl.providerContextType = FWPM_GENERAL_CONTEXT;
        return walkObjects<FWPM_PROVIDER_CONTEXT1>(m_handle, tmpl, &FwpmProviderContextCreateEnumHandle0,
                                                   &FwpmProviderContextEnum1, &FwpmProviderContextDestroyEnumHandle0,
                                                   contextCalls, checkCall, [&](const QUuid& key) {
            if (remove)
                return removeProviderContext(key);
            qWarning() << "WFP provider context leaked:" << key;
            return true;
        });
    }
    }
    return false;
}

// Filters go first because WFP does not delete a callout that a filter still refers to. Both
// results are stored before they are combined, so callouts are tried even when a filter could not
// be removed.
bool FirewallEngine::removeAllInLayer(const QUuid& layerKey)
{
    const bool filters = forEachObject(Kind::Filter, layerKey, true);
    const bool callouts = forEachObject(Kind::Callout, layerKey, true);
    return filters && callouts;
}

bool FirewallEngine::removeAll()
{
    bool ok = true;
    // The call stands before ok, so one failing layer does not keep the later ones from being
    // cleaned.
    for (const QUuid& layer : firewallLayers())
        ok = removeAllInLayer(layer) && ok;
    // Contexts come last because filters in the layers may still refer to them.
    return forEachObject(Kind::Context, QUuid(), true) && ok;
}

// Changes nothing in WFP and drops the results; findings and failed calls appear only in the log.
void FirewallEngine::checkLeakedObjects()
{
    for (const QUuid& layer : firewallLayers()) {
        forEachObject(Kind::Filter, layer, false);
        forEachObject(Kind::Callout, layer, false);
    }
    forEachObject(Kind::Context, QUuid(), false);
    qInfo() << "Finished enumerating WFP objects";
}

#pragma once
#include "winapi/wfp.h"

#include <QObject>
#include <QUuid>

#include <functional>

// The program's provider and sublayer; every object it adds carries the provider key.
extern const QUuid zvProviderKey;
extern const QUuid zvSubLayerKey;

// Flags of every filter the program adds: persistent, and indexed on Windows 8 and later. Fixed at start.
extern const quint32 zvFilterFlags;

// The layers the program uses, in the order cleanup and the leak check walk them.
const QList<QUuid>& firewallLayers();

// A filter record with the program's flags, names, provider and sublayer, a fresh key and weight 0.
void initFilter(winapi::FWPM_FILTER0& filter);
// A persistent callout of the program that uses a provider context.
void initCallout(winapi::FWPM_CALLOUT0& callout, const QUuid& layerKey, const QUuid& calloutKey);

// A persistent general provider context of the program, with its data blob (kept alive by the caller).
struct FirewallProviderContext
{
    winapi::FWPM_PROVIDER_CONTEXT1 context;
    winapi::FWP_BYTE_BLOB blob;
};
void initProviderContext(FirewallProviderContext& record, quint8* data, quint32 size);

// The program's one door to the Windows Filtering Platform. Failures are logged, never thrown: callers
// see false or the null key.
class FirewallEngine : public QObject
{
    Q_OBJECT
public:
    explicit FirewallEngine(QObject* parent = nullptr);
    ~FirewallEngine() override;

    bool open();
    // Makes sure provider and sublayer exist; existing ones stay as they are.
    bool installProvider();
    // Deletes the sublayer, then the provider.
    bool uninstallProvider();

    QUuid addCallout(const winapi::FWPM_CALLOUT0& callout);
    QUuid addFilter(const winapi::FWPM_FILTER0& filter);
    QUuid addProviderContext(const winapi::FWPM_PROVIDER_CONTEXT1& context);
    bool removeCallout(const QUuid& key);
    bool removeFilter(const QUuid& key);
    bool removeProviderContext(const QUuid& key);
    // The same, where an object that is not there (any more) counts as removed.
    bool removeCalloutIfPresent(const QUuid& key);
    bool removeFilterIfPresent(const QUuid& key);
    bool removeProviderContextIfPresent(const QUuid& key);

    // The program's filters, then its callouts, in one layer.
    bool removeAllInLayer(const QUuid& layerKey);
    // Every layer, then the provider contexts.
    bool removeAll();
    // Logs every object of the program still present.
    void checkLeakedObjects();

    winapi::FWP_HANDLE handle() const { return m_handle; }

    // The status of the last WFP call that failed (0 when none has).
    winapi::Status lastFailure() const { return m_lastFailure; }
    QString lastFailedCall() const { return m_lastFailedCall; }

    static constexpr quint32 enumPageSize = 100;

private:
    enum class Kind { Filter, Callout, Context };
    // Walks the program's objects of one kind (in one layer), deleting or reporting each.
    bool forEachObject(Kind kind, const QUuid& layerKey, bool remove);
    bool check(winapi::Status status, const char* call);

    winapi::FWP_HANDLE m_handle = 0;
    winapi::Status m_lastFailure = 0;
    QString m_lastFailedCall;
};

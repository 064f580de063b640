#pragma once
#include "winapi/wfp.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUuid>

// Test control of the simulated filtering platform, whose objects live in the machine folder
// (winsim/wfp.json) as persistent WFP objects outlive a process. Included by control.h.
namespace winapi::sim {

// One connection attempt as the filtering platform sees it at a classify layer.
struct WfpFlow
{
    QUuid layer = FWPM_LAYER_ALE_AUTH_CONNECT_V4;
    quint64 localInterfaceLuid = 0;
    QByteArray appId; // as FwpmGetAppIdFromFileName0 makes it (wfpAppId)
    QHostAddress remoteAddress;
    quint16 remotePort = 0;
    quint16 localPort = 0;
};

// A callout the flow reached: a matching callout filter whose callout a running driver has registered.
struct WfpCalloutCall
{
    QUuid callout;
    QUuid filterKey;
    quint32 action = 0;  // the filter's FWP_ACTION_CALLOUT_...
    QByteArray context;  // the data of the filter's provider context; empty without one
};

struct WfpVerdict
{
    bool permitted = true;
    QUuid filterKey;   // the deciding filter; null when no filter matched (permitted by default)
    QUuid subLayerKey; // its sublayer
    QList<WfpCalloutCall> callouts; // in sublayer and weight order
};

// What the committed filters do to the flow, by WFP's arbitration: in every sublayer the matching filter
// of highest weight with a permit or block action decides that sublayer (callouts do not decide: the
// driver's redirections are not simulated, only reported in callouts); a block in any sublayer blocks; no
// match permits. Conditions of one field are alternatives, of different fields all must hold; disabled
// filters do not count.
WfpVerdict wfpClassify(const WfpFlow& flow);

// A kernel callout driver of the machine: while the named service runs it has registered these callouts,
// so filters calling them are reported in a flow's verdict. Kept in the machine folder.
void installCalloutDriver(const QString& serviceName, const QList<QUuid>& calloutKeys);
// Whether a running driver has registered the callout now.
bool calloutRegistered(const QUuid& calloutKey);

// The application id the platform makes for a path (whether or not the file exists).
QByteArray wfpAppId(const QString& path);

struct WfpFilterInfo
{
    QUuid key;
    QString name;
    QUuid layer;
    QUuid subLayer;
    QUuid provider;
    int weight = -1; // the FWP_UINT8 weight as given, -1 for other weight types
    quint32 action = 0;
    quint32 flags = 0;
    QUuid providerContext;
    int conditions = 0;
};

// Committed state.
QList<WfpFilterInfo> wfpFilters();
// The data of a committed provider context; empty when there is none with that key.
QByteArray wfpProviderContextData(const QUuid& key);
// Providers, sublayers, filters, callouts and provider contexts, of every provider.
int wfpObjectCount();
// Committed adds and deletes since the machine was made.
quint64 wfpChangeCount();

} // namespace winapi::sim

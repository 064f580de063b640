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
    QUuid filterKey;   // the deciding filter; null when no filter decided (permitted by default)
    QUuid subLayerKey; // its sublayer
    QList<WfpCalloutCall> callouts; // the registered callouts the flow reached, in sublayer and weight order
};

// What the committed filters do to the flow, by the platform's filter arbitration:
// - every sublayer is evaluated, from the highest weight to the lowest, even after one has blocked;
//   within a sublayer the matching filters are tried from the highest weight down until one returns
//   permit or block, and the rest of that sublayer is skipped; no decision anywhere permits;
// - across sublayers a block overrides a permit, except a hard permit (a permit from a filter with
//   FWPM_FILTER_FLAG_CLEAR_ACTION_RIGHT), which only a callout's block can override;
// - a callout filter whose callout is registered decides by what the callout returns (a terminating
//   filter: permit or block, anything else blocks; an inspection filter never decides; an unknown-action
//   filter takes what the callout returns); one whose callout is not registered blocks, or permits with
//   FWPM_FILTER_FLAG_PERMIT_IF_CALLOUT_UNREGISTERED, unless it is an inspection filter, which is skipped.
// Conditions of one field are alternatives, of different fields all must hold; disabled filters do not
// count.
WfpVerdict wfpClassify(const WfpFlow& flow);
// The same for many flows against one reading of the committed state.
QList<WfpVerdict> wfpClassify(const QList<WfpFlow>& flows);

// A kernel callout driver of the machine: while the named service runs it has registered these callouts.
// Kept in the machine folder.
void installCalloutDriver(const QString& serviceName, const QList<QUuid>& calloutKeys);
// Whether a running driver has registered the callout now.
bool calloutRegistered(const QUuid& calloutKey);

// What a registered callout returns for a flow. The split-tunnel driver redirects and lets the rest of
// the layer decide, so Continue is every callout's default. Per process; resetMachine() restores it.
enum class WfpCalloutResult { Continue, Permit, Block };
void setCalloutResult(const QUuid& calloutKey, WfpCalloutResult result);

// The application id the platform makes for a path (whether or not the file exists): the file's device
// path in lower case, each drive letter a volume of its own, this host's own files on one more volume.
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

// The platform's whole persistent state, to compare the machine with a fresh one and put it back:
// wfpRestore(wfpSnapshot()) changes nothing; wfpRestore({}) leaves no WFP object at all.
QByteArray wfpSnapshot();
void wfpRestore(const QByteArray& snapshot);

} // namespace winapi::sim

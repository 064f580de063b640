// Random sequences of setting changes, connection events and WFP failures, applied to the firewall as the
// program applies it. After every step the filters in force must fail closed and give the verdicts of a
// fresh machine that got one clean apply of the same parameters; a step whose WFP call failed may leave
// the old verdicts or the new ones, never a mix that lets out what both forbid, and the retry that
// follows must bring the new ones.
//
// ZV_FIREWALL_MODEL_SEED picks the first sequence's seed, ZV_FIREWALL_MODEL_SEQUENCES how many run
// (default 300); ZV_FIREWALL_MODEL_SURVEY=1 runs them all and counts the broken promises by kind instead of
// stopping at the first. A failing sequence is shrunk to the shortest prefix that still fails, then steps are
// dropped while it still fails, and printed as a story with its seed.
#include "firewall/calloutdriver.h"
#include "firewall/firewallengine.h"
#include "firewall/firewallruleset.h"
#include "firewallbed.h"
#include "network/winnetworkadapter.h"
#include "simnetwork.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

using namespace winapi;
using zvtest::FirewallBed;

namespace {

const QString kBypassA = QStringLiteral("C:\\Apps\\a.exe");
const QString kBypassB = QStringLiteral("C:\\Apps\\b.exe");
const char* const kIpv4[] = {"192.168.1.10", "10.0.0.20", ""};
const char* const kIpv6[] = {"2001:db8:5:7::10", "2001:db8:9:9::10", ""};
const char* const kFailingCalls[] = {"FwpmFilterAdd0",          "FwpmFilterDeleteByKey0",         "FwpmTransactionCommit0",
                                     "FwpmTransactionBegin0",   "FwpmCalloutAdd0",                "FwpmCalloutDeleteByKey0",
                                     "FwpmProviderContextAdd1", "FwpmProviderContextDeleteByKey0", "FwpmGetAppIdFromFileName0"};
constexpr int kFailingCallCount = int(sizeof(kFailingCalls) / sizeof(kFailingCalls[0]));

enum StepKind {
    KillSwitchMode, BlockIPv6, AllowLan, SplitTunnel, BypassA, BypassB, Connect, Disconnect, AdapterUpDown,
    NewAdapter, Ipv4Changed, Ipv6Changed, DriverStartStop, PublicIp, SignInOut, StepKinds
};

struct Step
{
    int kind = 0;
    int arg = 0;
    int fail = -1; // index into kFailingCalls: that call fails once during the step's apply
    int failAfter = 0; // calls of it that succeed first
};

// The inputs the program would decide from, and what a test may change about the result.
struct Model
{
    int killSwitch = AppSettings::KSNever;
    bool loggedIn = true;
    bool blockIPv6 = false;
    bool lanOff = false;
    bool split = false;
    bool bypassA = false;
    bool bypassB = false;
    int status = 0; // disconnected, connecting, connected
    bool publicIp = true;
    int adapter = 0; // none, the first TAP adapter, the second
    int ipv4 = 0;
    int ipv6 = 0;
    bool driverRunning = false;

    void step(const Step& s)
    {
        switch (s.kind) {
        case KillSwitchMode: killSwitch = s.arg % 3; break;
        case BlockIPv6: blockIPv6 = !blockIPv6; break;
        case AllowLan: lanOff = !lanOff; break;
        case SplitTunnel: split = !split; break;
        case BypassA: bypassA = !bypassA; break;
        case BypassB: bypassB = !bypassB; break;
        case Connect:
            status = 1 + s.arg % 2;
            if (!adapter)
                adapter = 1;
            break;
        case Disconnect: status = 0; adapter = 0; break;
        case AdapterUpDown: adapter = adapter ? 0 : 1; break;
        case NewAdapter: adapter = adapter == 1 ? 2 : 1; break;
        case Ipv4Changed: ipv4 = (ipv4 + 1 + s.arg % 2) % 3; break;
        case Ipv6Changed: ipv6 = (ipv6 + 1 + s.arg % 2) % 3; break;
        case DriverStartStop: driverRunning = !driverRunning; break;
        case PublicIp: publicIp = !publicIp; break;
        case SignInOut: loggedIn = !loggedIn; break;
        }
    }
};

QString describe(const Step& s, const Model& after)
{
    static const char* const modes[] = {"with connected VPN", "during application launch", "never"};
    auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    QString text;
    switch (s.kind) {
    case KillSwitchMode: text = QStringLiteral("kill switch %1").arg(QLatin1String(modes[after.killSwitch])); break;
    case BlockIPv6: text = QStringLiteral("Block IPv6 %1").arg(onOff(after.blockIPv6)); break;
    case AllowLan: text = QStringLiteral("LAN permit forced %1").arg(onOff(!after.lanOff)); break;
    case SplitTunnel: text = QStringLiteral("split tunnelling %1").arg(onOff(after.split)); break;
    case BypassA: text = after.bypassA ? QStringLiteral("bypass app A added") : QStringLiteral("bypass app A removed"); break;
    case BypassB: text = after.bypassB ? QStringLiteral("bypass app B added") : QStringLiteral("bypass app B removed"); break;
    case Connect: text = after.status == 2 ? QStringLiteral("connected") : QStringLiteral("connecting"); break;
    case Disconnect: text = QStringLiteral("disconnected"); break;
    case AdapterUpDown: text = after.adapter ? QStringLiteral("tunnel adapter up") : QStringLiteral("tunnel adapter down"); break;
    case NewAdapter: text = QStringLiteral("new tunnel adapter %1").arg(after.adapter); break;
    case Ipv4Changed: text = QStringLiteral("IPv4 address \"%1\"").arg(QLatin1String(kIpv4[after.ipv4])); break;
    case Ipv6Changed: text = QStringLiteral("IPv6 address \"%1\"").arg(QLatin1String(kIpv6[after.ipv6])); break;
    case DriverStartStop: text = after.driverRunning ? QStringLiteral("driver started") : QStringLiteral("driver stopped"); break;
    case PublicIp: text = QStringLiteral("public IP %1").arg(after.publicIp ? "available" : "checking"); break;
    case SignInOut: text = after.loggedIn ? QStringLiteral("signed in") : QStringLiteral("signed out"); break;
    }
    if (s.fail >= 0)
        text += s.failAfter ? QStringLiteral(" [call %1 of %2 fails]").arg(s.failAfter + 1).arg(QLatin1String(kFailingCalls[s.fail]))
                            : QStringLiteral(" [%1 fails once]").arg(QLatin1String(kFailingCalls[s.fail]));
    return text;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// One connection attempt of the grid, at every layer it passes.
struct GridFlow
{
    QString what;
    QList<sim::WfpFlow> layers;
    bool physical = false;
    bool internet = false; // not LAN, loopback or DHCP
    bool ipv6 = false;
    int app = 0;           // 0 the program, 1 OpenVPN, 2 another app, 3 bypass A, 4 bypass B
};

struct Verdicts
{
    QStringList flows; // per grid flow: verdict and the callouts reached with their context
    QList<bool> permitted;
    bool stub = false;

    bool operator==(const Verdicts& o) const { return flows == o.flows && stub == o.stub; }
};

class Machine
{
public:
    Machine()
    {
        sim::resetMachine();
        m_bed = std::make_unique<FirewallBed>();
        const sim::SimNetworkInterface second = zvtest::simTapAdapter(12);
        sim::addNetworkInterface(second);
        m_tapB = getAllNetworkAdapters(kTapAdapterDescription).value(1);
        m_tapBLuid = second.luid.Value;
        FirewallBed::installCalloutDriver();
        sim::setDnsServers({QStringLiteral("192.168.1.1")});
        m_engine = std::make_unique<FirewallEngine>();
        m_engine->open();
        m_engine->installProvider();
        buildGrid();
    }

    FirewallParams params(const Model& m) const
    {
        FirewallInputs in;
        in.killSwitch = AppSettings::KillSwitch(m.killSwitch);
        in.loggedIn = m.loggedIn;
        in.connected = m.status == 2;
        in.vpnEnabled = m.status > 0;
        in.publicIpAvailable = m.publicIp;
        in.blockIPv6Setting = m.blockIPv6;
        in.splitTunnelEnabled = m.split;
        in.tunnelAdapter = m.adapter == 0 ? nullptr : m.adapter == 1 ? m_bed->tap : m_tapB;
        in.network.ipAddress = QLatin1String(kIpv4[m.ipv4]);
        in.network.ipAddress6 = QLatin1String(kIpv6[m.ipv6]);
        FirewallParams p = decideFirewallParams(in);
        if (m.lanOff)
            p.allowLAN = false;
        return p;
    }
    static std::set<QByteArray> ids(const Model& m)
    {
        std::set<QByteArray> out;
        if (m.bypassA)
            out.insert(sim::wfpAppId(kBypassA));
        if (m.bypassB)
            out.insert(sim::wfpAppId(kBypassB));
        return out;
    }

    void setDriver(bool running)
    {
        if (running)
            sim::startService(CalloutDriver::serviceName);
        else
            sim::stopService(CalloutDriver::serviceName);
    }

    FirewallApplyResult apply(const Model& m)
    {
        const FirewallApplyResult r = m_rules.apply(m_engine.get(), params(m), ids(m), QStringLiteral("10.8.0.6"));
        if (r.stubWanted)
            m_stub = *r.stubWanted;
        return r;
    }

    Verdicts verdicts() const
    {
        QList<sim::WfpFlow> all;
        for (const GridFlow& g : m_grid)
            all += g.layers;
        const QList<sim::WfpVerdict> v = sim::wfpClassify(all);
        Verdicts out;
        out.stub = m_stub;
        int at = 0;
        for (const GridFlow& g : m_grid) {
            bool permitted = true;
            QStringList reached;
            for (int i = 0; i < g.layers.size(); ++i, ++at) {
                permitted = permitted && v.at(at).permitted;
                for (const sim::WfpCalloutCall& c : v.at(at).callouts)
                    reached << c.callout.toString().mid(1, 8) + QLatin1Char(':') + QString::fromLatin1(c.context.toHex());
            }
            out.permitted << permitted;
            out.flows << QStringLiteral("%1 %2 %3").arg(g.what, permitted ? "permitted" : "blocked", reached.join(QLatin1Char(',')));
        }
        return out;
    }

    // What a fresh machine gives after one clean apply of the same inputs (same driver state).
    Verdicts fresh(const Model& m, QString* problem)
    {
        const FirewallParams p = params(m);
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                                .arg(p.blockAll).arg(p.blockIPv6).arg(p.allowLAN).arg(p.allowZTV).arg(p.allowLoopback)
                                .arg(QStringLiteral("%1%2%3%4").arg(p.allowVPN).arg(p.allowDHCP).arg(p.connected).arg(p.vpnReady))
                                .arg(p.enableSplitTunnel ? QStringLiteral("%1%2").arg(m.bypassA).arg(m.bypassB) : QString())
                                .arg(m.adapter * p.allowVPN)
                                .arg(QStringLiteral("%1/%2").arg(p.network.ipAddress, p.network.ipAddress6))
                                .arg(m.driverRunning);
        const auto known = s_fresh.constFind(key);
        if (known != s_fresh.constEnd())
            return *known;
        const QByteArray kept = sim::wfpSnapshot();
        sim::wfpRestore(QByteArray());
        Verdicts out;
        {
            FirewallEngine engine;
            engine.open();
            engine.installProvider();
            FirewallRuleSet rules;
            const FirewallApplyResult r = rules.apply(&engine, p, ids(m), QStringLiteral("10.8.0.6"));
            if (!r.complete)
                *problem = QStringLiteral("a clean apply on a fresh machine was not complete");
            const bool ours = m_stub;
            m_stub = r.stubWanted.value_or(false);
            out = verdicts();
            m_stub = ours;
        }
        sim::wfpRestore(kept);
        s_fresh.insert(key, out);
        return out;
    }

    // What must hold whatever came before: with the kill switch in force nothing of an application
    // that is not bypassed leaves outside the tunnel; with Block IPv6 in force no IPv6 reaches the
    // Internet; and the program itself always reaches its server over IPv4, so it can connect.
    QString failClosed(const Model& m, const Verdicts& v) const
    {
        const FirewallParams p = params(m);
        QStringList wrong;
        for (int i = 0; i < m_grid.size(); ++i) {
            const GridFlow& g = m_grid.at(i);
            if (!v.permitted.at(i) && g.app == 0 && g.internet && !g.ipv6 && g.what.contains(QLatin1String("Internet")))
                wrong << g.what + QStringLiteral(" is blocked");
            if (!v.permitted.at(i) || !g.internet)
                continue;
            const bool bypassed = p.enableSplitTunnel && !p.network.ipAddress.isEmpty()
                && ((g.app == 3 && m.bypassA) || (g.app == 4 && m.bypassB));
            const bool own = g.app <= 1;
            if (p.blockAll && g.physical && !own && !bypassed)
                wrong << g.what + QStringLiteral(" leaves outside the tunnel under the kill switch");
            if (p.blockIPv6 && g.ipv6 && !own && !bypassed)
                wrong << g.what + QStringLiteral(" reaches the IPv6 Internet under Block IPv6");
        }
        return wrong.join(QStringLiteral("; "));
    }

    // A bypass application is added whole or not at all: where the kill switch blocks other applications
    // outside the tunnel and the driver runs, a listed bypass application let out there is redirected by it.
    QString halfMadeBypass(const Model& m, const Verdicts& v) const
    {
        if (!m.driverRunning)
            return QString();
        const QString bind = CalloutDriver::bindRedirectKey.toString().mid(1, 8) + QLatin1Char(':');
        const QString connect = CalloutDriver::connectRedirectKey.toString().mid(1, 8) + QLatin1Char(':');
        for (int i = 0; i < m_grid.size(); ++i) {
            const GridFlow& g = m_grid.at(i);
            const bool listed = m.split && ((g.app == 3 && m.bypassA) || (g.app == 4 && m.bypassB));
            if (!listed || !g.physical || !g.internet || g.ipv6 || !v.permitted.at(i))
                continue;
            const int other = m_otherAppFlow.value(g.what.section(QLatin1Char(' '), 2, -1), -1);
            if (other >= 0 && !v.permitted.at(other) && !(v.flows.at(i).contains(bind) && v.flows.at(i).contains(connect)))
                return g.what + QStringLiteral(" is let out without its redirection");
        }
        return QString();
    }

    static void clearFreshCache() { s_fresh.clear(); }

private:
    void buildGrid()
    {
        const QString apps[] = {QCoreApplication::applicationFilePath(), openvpnExePath, FirewallBed::otherApp(), kBypassA, kBypassB};
        const char* const appNames[] = {"program", "openvpn", "other app", "bypass A", "bypass B"};
        struct Destination
        {
            const char* what;
            const char* address;
            quint16 port;
            quint16 localPort;
            bool internet;
        };
        const Destination destinations[] = {
            {"Internet", "203.0.113.10", 443, 50000, true},     {"DNS", "8.8.8.8", 53, 50001, true},
            {"LAN", "192.168.1.1", 445, 50002, false},          {"loopback", "127.0.0.1", 8080, 50003, false},
            {"DHCP", "255.255.255.255", 67, 68, false},         {"IPv6 Internet", "2001:db8:ff::10", 443, 50004, true},
            {"IPv6 link-local", "fe80::1", 445, 50005, false}, {"IPv6 own /64", "2001:db8:5:7::1", 445, 50006, false},
            {"IPv6 other /64", "2001:db8:9:9::1", 445, 50007, false},
        };
        const std::pair<const char*, quint64> interfaces[] = {
            {"physical", m_bed->physicalLuid.Value}, {"tunnel", m_bed->tapLuid.Value}, {"second tunnel", m_tapBLuid}};
        for (int a = 0; a < 5; ++a)
            for (const Destination& d : destinations)
                for (const auto& itf : interfaces) {
                    GridFlow g;
                    g.what = QStringLiteral("%1 to %2 over %3").arg(QLatin1String(appNames[a]), QLatin1String(d.what),
                                                                    QLatin1String(itf.first));
                    g.app = a;
                    g.physical = itf.second == m_bed->physicalLuid.Value;
                    g.internet = d.internet;
                    sim::WfpFlow f = m_bed->flow(apps[a], QLatin1String(d.address), d.port, false, d.localPort);
                    f.localInterfaceLuid = itf.second;
                    g.ipv6 = f.layer == FWPM_LAYER_ALE_AUTH_CONNECT_V6;
                    if (g.ipv6) {
                        g.layers << f;
                    } else {
                        for (const QUuid& layer : {FWPM_LAYER_ALE_BIND_REDIRECT_V4, FWPM_LAYER_ALE_CONNECT_REDIRECT_V4,
                                                   FWPM_LAYER_ALE_AUTH_CONNECT_V4, FWPM_LAYER_OUTBOUND_IPPACKET_V4}) {
                            f.layer = layer;
                            g.layers << f;
                        }
                    }
                    if (a == 2)
                        m_otherAppFlow.insert(g.what.section(QLatin1Char(' '), 2, -1), m_grid.size());
                    m_grid << g;
                }
    }

    std::unique_ptr<FirewallBed> m_bed;
    std::shared_ptr<NetworkAdapter> m_tapB;
    quint64 m_tapBLuid = 0;
    std::unique_ptr<FirewallEngine> m_engine;
    FirewallRuleSet m_rules;
    bool m_stub = false;
    QList<GridFlow> m_grid;
    QHash<QString, int> m_otherAppFlow; // "to <destination> over <interface>" -> the other app's flow
    static QHash<QString, Verdicts> s_fresh;
};

QHash<QString, Verdicts> Machine::s_fresh;

QString firstDifference(const Verdicts& got, const Verdicts& want)
{
    QStringList out;
    for (int i = 0; i < got.flows.size() && out.size() < 3; ++i)
        if (got.flows.at(i) != want.flows.at(i))
            out << QStringLiteral("%1 (fresh: %2)").arg(got.flows.at(i).trimmed(), want.flows.at(i).section(QLatin1Char(' '), -2).trimmed());
    if (got.stub != want.stub)
        out << QStringLiteral("DNS client stub wanted %1 (fresh: %2)").arg(got.stub).arg(want.stub);
    return out.join(QStringLiteral("; "));
}

// Runs the steps on a fresh machine; the first broken promise, with the number of steps it took.
QString runSequence(const std::vector<Step>& steps, int* failedAt)
{
    Machine machine;
    Model model;
    machine.apply(model);
    for (int i = 0; i < int(steps.size()); ++i) {
        *failedAt = i + 1;
        const Step& s = steps[size_t(i)];
        const Verdicts before = machine.verdicts();
        model.step(s);
        if (s.kind == DriverStartStop)
            machine.setDriver(model.driverRunning);
        sim::clearCallLog();
        if (s.fail >= 0)
            sim::failCall(QLatin1String(kFailingCalls[s.fail]), ERROR_ACCESS_DENIED, 1, s.failAfter);
        const FirewallApplyResult r = machine.apply(model);
        const bool failed = s.fail >= 0 && sim::callLog().filter(QRegularExpression(
                                 QStringLiteral("^%1\\(").arg(QLatin1String(kFailingCalls[s.fail])))).size() > s.failAfter;
        sim::clearFailures();
        QString problem;
        const Verdicts want = machine.fresh(model, &problem);
        if (!problem.isEmpty())
            return problem;
        const Verdicts got = machine.verdicts();
        if (!failed) {
            if (!r.complete)
                return QStringLiteral("an apply without a failure was not complete");
            if (!(got == want))
                return QStringLiteral("drift from a fresh apply: ") + firstDifference(got, want);
            const QString open = machine.failClosed(model, got);
            if (!open.isEmpty())
                return open;
            continue;
        }
        // A failed step: the old verdicts or the new ones, never a permit that both forbid.
        for (int f = 0; f < got.permitted.size(); ++f)
            if (got.permitted.at(f) && !before.permitted.at(f) && !want.permitted.at(f))
                return QStringLiteral("after the failure a mix permits what both forbid: ") + got.flows.at(f);
        const QString half = machine.halfMadeBypass(model, got);
        if (!half.isEmpty())
            return QStringLiteral("after the failure ") + half;
        // A commit that failed left the old rules in force, and with them the old DNS client stub.
        if (qstrcmp(kFailingCalls[s.fail], "FwpmTransactionCommit0") == 0 && got.stub != before.stub)
            return QStringLiteral("after the failed commit the DNS client stub follows rules that are not in force");
        if (r.complete && !(got == want))
            return QStringLiteral("a failed apply reported complete, so nothing retries: ") + firstDifference(got, want);
        sim::clearCallLog();
        const FirewallApplyResult retry = machine.apply(model);
        const Verdicts again = machine.verdicts();
        if (!retry.complete)
            return QStringLiteral("the retry was not complete");
        if (!(again == want))
            return QStringLiteral("the retry did not bring the new verdicts: ") + firstDifference(again, want);
        const QString open = machine.failClosed(model, again);
        if (!open.isEmpty())
            return QStringLiteral("after the retry: ") + open;
    }
    *failedAt = 0;
    return QString();
}

std::vector<Step> randomSequence(quint32 seed)
{
    std::mt19937 rng(seed);
    std::vector<Step> steps(size_t(20 + rng() % 31));
    for (Step& s : steps) {
        s.kind = int(rng() % StepKinds);
        s.arg = int(rng() % 6);
        s.fail = rng() % 4 == 0 ? int(rng() % kFailingCallCount) : -1;
        // Adds and deletes come many to an apply: any one of the first few may be the one that fails.
        const bool many = s.fail >= 0 && !QByteArray(kFailingCalls[s.fail]).contains("Transaction");
        s.failAfter = many ? int(rng() % 6) : 0;
    }
    return steps;
}

// The shortest failing prefix, then without every step and every injected failure it still fails without.
std::vector<Step> shrink(std::vector<Step> steps, int failedAt)
{
    steps.resize(size_t(failedAt));
    for (int n = 1; n < failedAt; ++n) {
        std::vector<Step> prefix(steps.begin(), steps.begin() + n);
        int at = 0;
        if (!runSequence(prefix, &at).isEmpty()) {
            steps = prefix;
            break;
        }
    }
    for (size_t i = 0; i + 1 < steps.size();) {
        std::vector<Step> fewer = steps;
        fewer.erase(fewer.begin() + long(i));
        int at = 0;
        if (!runSequence(fewer, &at).isEmpty() && at == int(fewer.size()))
            steps = fewer;
        else
            ++i;
    }
    for (Step& s : steps) {
        if (s.fail < 0)
            continue;
        const int fail = s.fail;
        s.fail = -1;
        int at = 0;
        if (runSequence(steps, &at).isEmpty() || at != int(steps.size()))
            s.fail = fail;
    }
    return steps;
}

QString story(const std::vector<Step>& steps)
{
    Model m;
    QStringList lines;
    for (size_t i = 0; i < steps.size(); ++i) {
        m.step(steps[i]);
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(describe(steps[i], m));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestFirewallModel : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        Machine::clearFreshCache();
    }
    void cleanup()
    {
        sim::resetMachine();
        m_dir.reset();
    }

    // The faults found on the way, each as a short story the promises must hold through.
    void namedCases_data()
    {
        QTest::addColumn<std::vector<Step>>("steps");
        auto failing = [](int kind, int arg, const char* call, int after = 0) {
            for (int i = 0; i < kFailingCallCount; ++i)
                if (qstrcmp(kFailingCalls[i], call) == 0)
                    return Step{kind, arg, i, after};
            return Step{kind, arg, -1};
        };
        const Step alwaysOn{KillSwitchMode, AppSettings::KSDuringAppLaunch};
        QTest::newRow("kill switch on and connected, then Block IPv6 on: tunnel IPv6 of another application blocked")
            << std::vector<Step>{alwaysOn, {Connect, 1}, {BlockIPv6}, {BlockIPv6}};
        QTest::newRow("Block IPv6 on while connected, then the kill switch, then Block IPv6 off")
            << std::vector<Step>{{Connect, 1}, {BlockIPv6}, alwaysOn, {BlockIPv6}};
        QTest::newRow("a failed removal of a bypass application's filters is retried")
            << std::vector<Step>{{DriverStartStop}, {SplitTunnel}, {BypassA}, alwaysOn, failing(BypassA, 0, "FwpmFilterDeleteByKey0")};
        // Its redirections go first, its permit third.
        QTest::newRow("a failed removal of a bypass application's permit keeps it from being permitted after the next apply")
            << std::vector<Step>{{DriverStartStop}, {SplitTunnel}, {BypassA}, alwaysOn, failing(BypassA, 0, "FwpmFilterDeleteByKey0", 2)};
        QTest::newRow("a failed commit of always-on is retried until the block is in force")
            << std::vector<Step>{failing(KillSwitchMode, AppSettings::KSDuringAppLaunch, "FwpmTransactionCommit0")};
        QTest::newRow("a bypass application whose filter cannot be added is not let out half-made")
            << std::vector<Step>{{DriverStartStop}, alwaysOn, {SplitTunnel}, failing(BypassA, 0, "FwpmFilterAdd0")};
        // Its permit is the first of its filters, the connect redirection the third.
        QTest::newRow("a bypass application whose redirection cannot be added is not let out unredirected")
            << std::vector<Step>{{DriverStartStop}, alwaysOn, {SplitTunnel}, failing(BypassA, 0, "FwpmFilterAdd0", 2)};
        QTest::newRow("split tunnelling off removes the bypass")
            << std::vector<Step>{{SplitTunnel}, {BypassA}, alwaysOn, {SplitTunnel}};
        QTest::newRow("connected with split tunnelling while the driver is stopped")
            << std::vector<Step>{{SplitTunnel}, {BypassA}, {Connect, 1}};
        QTest::newRow("a new tunnel adapter moves the tunnel permit")
            << std::vector<Step>{alwaysOn, {Connect, 1}, {NewAdapter}, {NewAdapter}};
        QTest::newRow("a failed commit does not leave the DNS client stubbed")
            << std::vector<Step>{{DriverStartStop}, {SplitTunnel}, {BypassA}, failing(Connect, 1, "FwpmTransactionCommit0"),
                                 failing(Disconnect, 0, "FwpmTransactionCommit0")};
    }
    void namedCases()
    {
        QFETCH(std::vector<Step>, steps);
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        int at = 0;
        const QString problem = runSequence(steps, &at);
        qInstallMessageHandler(previous);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("at step %1 of\n%2\n  -> %3").arg(at).arg(story(steps), problem)));
    }

    void randomSequencesFailClosed()
    {
        bool seeded = false;
        const quint32 firstSeed = quint32(qEnvironmentVariableIntValue("ZV_FIREWALL_MODEL_SEED", &seeded));
        const quint32 base = seeded ? firstSeed : quint32(QDateTime::currentMSecsSinceEpoch());
        bool counted = false;
        const int wanted = qEnvironmentVariableIntValue("ZV_FIREWALL_MODEL_SEQUENCES", &counted);
        const int sequences = counted && wanted > 0 ? wanted : 300;
        std::printf("firewall model: %d sequences from seed %u (ZV_FIREWALL_MODEL_SEED=%u reproduces)\n", sequences,
                    base, base);
        std::fflush(stdout);

        const bool survey = qEnvironmentVariableIntValue("ZV_FIREWALL_MODEL_SURVEY") != 0;
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        QElapsedTimer timer;
        timer.start();
        QString failure;
        QMap<QString, int> kinds;
        int failing = 0;
        for (int n = 0; n < sequences && failure.isEmpty(); ++n) {
            const quint32 seed = base + quint32(n);
            const std::vector<Step> steps = randomSequence(seed);
            int at = 0;
            const QString problem = runSequence(steps, &at);
            if (problem.isEmpty())
                continue;
            if (survey) {
                ++failing;
                ++kinds[problem.left(160)];
                continue;
            }
            const std::vector<Step> small = shrink(steps, at);
            int smallAt = 0;
            const QString smallProblem = runSequence(small, &smallAt);
            failure = QStringLiteral("sequence seed %1 (ZV_FIREWALL_MODEL_SEED=%1 ZV_FIREWALL_MODEL_SEQUENCES=1), "
                                     "shrunk from %2 to %3 steps:\n%4\n  -> %5")
                          .arg(seed).arg(at).arg(small.size()).arg(story(small), smallProblem.isEmpty() ? problem : smallProblem);
        }
        qInstallMessageHandler(previous);
        std::printf("firewall model: %lld ms\n", timer.elapsed());
        if (survey) {
            std::printf("firewall model: %d of %d sequences broke a promise\n", failing, sequences);
            for (auto it = kinds.begin(); it != kinds.end(); ++it)
                std::printf("  %5d  %s\n", it.value(), qPrintable(it.key()));
            QCOMPARE(failing, 0);
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_MAIN(TestFirewallModel)
#include "tst_firewall_model.moc"

#include "application/winappcore.h"
#include "firewall/firewallengine.h"
#include "firewallbed.h"
#include "loopbackservice.h"
#include "network/winnetworkadapter.h"
#include "simnetwork.h"
#include "testenv.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;
using zvtest::FirewallBed;

namespace {

// Every rule off: applying it removes every kill-switch filter.
FirewallParams allOff()
{
    // Only the permit flags are cleared here. The block flags keep their FirewallParams defaults,
    // so emptying the rule set depends on those defaults being off.
    FirewallParams p;
    p.allowVPN = p.allowDHCP = p.allowLAN = p.allowZTV = p.allowLoopback = false;
    return p;
}

const QString kServer = QStringLiteral("203.0.113.10");
const QString kServer6 = QStringLiteral("2001:db8:ff::10");

// One connection attempt and what the rules of the rule set say about it.
struct Case
{
    // Only the pointer is stored. The table and both range loops pass string literals, which
    // outlive the returned list.
    const char* what;
    sim::WfpFlow flow;
    bool expected;
};

// The verdicts the rule table gives: a permit of weight w beats the IPv6 block only when w is above the
// block's weight (4 with Block IPv6, else 0).
QList<Case> expectedVerdicts(const FirewallBed& bed, const FirewallParams& p)
{
    // The running test binary stands for the program's own executable, so its flow follows
    // allowZTV just as the one from openvpnExePath does.
    const QString self = QCoreApplication::applicationFilePath();
    const QString other = FirewallBed::otherApp();
    // allowVPN without an adapter gives no tunnel permit, as there is no interface to tie it to.
    const bool tunnel = p.allowVPN && p.tunnelAdapter;
    auto v4 = [&](bool permit) { return !p.blockAll || permit; };
    // Either flag blocks IPv6, but they set different bars. The tunnel permit has weight 2: it
    // beats the block under blockAll alone (2 > 0) and loses with Block IPv6 (2 > 4 is false),
    // while the LAN permits at 8 and loopback at 15 win in both cases.
    auto v6 = [&](bool permit, int weight) {
        const bool blocked = p.blockAll || p.blockIPv6;
        return !blocked || (permit && weight > (p.blockIPv6 ? 4 : 0));
    };
    QList<Case> cases{
        {"own executable to the server", bed.flow(self, kServer, 443), v4(p.allowZTV)},
        {"openvpn to the server", bed.flow(openvpnExePath, kServer, 1194), v4(p.allowZTV)},
        {"own executable over IPv6", bed.flow(self, kServer6, 443), v6(false, 0)},
        {"other app, Internet, physical", bed.flow(other, kServer, 443), v4(false)},
        {"other app, Internet, tunnel", bed.flow(other, kServer, 443, true), v4(tunnel)},
        {"other app, IPv6 Internet, physical", bed.flow(other, kServer6, 443), v6(false, 0)},
        {"other app, IPv6 Internet, tunnel", bed.flow(other, kServer6, 443, true), v6(tunnel, 2)},
        {"DHCP", bed.flow(other, QStringLiteral("255.255.255.255"), 67, false, 68), v4(p.allowDHCP)},
        {"DHCP from another port", bed.flow(other, QStringLiteral("255.255.255.255"), 67, false, 5000),
         v4(p.allowLAN)}, // still the LAN broadcast range
        {"DHCPv6", bed.flow(other, QStringLiteral("ff02::1:2"), 547, false, 546), v6(p.allowDHCP || p.allowLAN, 8)},
        {"loopback", bed.flow(other, QStringLiteral("127.0.0.1"), 8080), v4(p.allowLoopback)},
        {"loopback v6", bed.flow(other, QStringLiteral("::1"), 8080), v6(p.allowLoopback, 15)},
        {"outside 172.16/12", bed.flow(other, QStringLiteral("172.32.0.1"), 445), v4(false)},
        {"outside the physical /64", bed.flow(other, QStringLiteral("2001:db8:5:8::1"), 445), v6(false, 0)},
    };
    for (const char* lan : {"192.168.1.1", "172.16.5.5", "10.1.2.3", "224.0.0.251", "169.254.3.4"})
        cases.append({lan, bed.flow(other, QString::fromLatin1(lan), 445), v4(p.allowLAN)});
    // The first three are fixed local ranges. The last is local only because it shares the /64 of
    // the physical adapter's own address.
    for (const char* lan : {"fc00::5", "fe80::1", "ff02::fb", "2001:db8:5:7::1"})
        cases.append({lan, bed.flow(other, QString::fromLatin1(lan), 445), v6(p.allowLAN, 8)});
    return cases;
}

// Returns an empty string when all flows agree with the model, so callers can test or compare the
// result directly and a failure names the flows concerned.
QString mismatches(const FirewallBed& bed, const FirewallParams& p)
{
    QStringList wrong;
    // The text tells what happened, not what was wanted: a flow expected to pass is reported as
    // "blocked".
    for (const Case& c : expectedVerdicts(bed, p))
        if (FirewallBed::permits(c.flow) != c.expected)
            wrong << QStringLiteral("%1 %2").arg(QLatin1String(c.what), c.expected ? "blocked" : "permitted");
    return wrong.join(QStringLiteral(", "));
}

// *weight is left as it was when no filter has this key, so the caller's starting value decides
// what an absent filter looks like.
QUuid filterWeight(const QUuid& key, int* weight)
{
    for (const sim::WfpFilterInfo& f : sim::wfpFilters())
        if (f.key == key)
            *weight = f.weight;
    return key;
}

} // namespace

class TestKillSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        zvtest::keepServiceOnLoopback();
        m_bed = std::make_unique<FirewallBed>();
        m_core = std::make_unique<WinAppCore>();
        // A failed check ends init(), and Qt Test then skips the test function, so the tests can
        // use the core without checking the engine again.
        QVERIFY(m_core->engine());
        // Running the queued apply now keeps it from landing later, on top of the parameters a
        // test has just applied.
        QCoreApplication::processEvents(); // the first apply
    }
    void cleanup()
    {
        // Reverse order of init(): the core goes while the bed and the work directory it was
        // started with still exist. reset() on an empty pointer does nothing, so this also works
        // after init() stopped early.
        m_core.reset();
        m_bed.reset();
        m_dir.reset();
    }

    // Walks all 3 * 2 * 3 * 2 * 2 * 2 = 144 combinations in one test function. The first mismatch
    // ends it, which is why the row text has to spell out the combination.
    void grid()
    {
        using KS = AppSettings::KillSwitch;
        for (KS ks : {AppSettings::KSWithConnectedVPN, AppSettings::KSDuringAppLaunch, AppSettings::KSNever})
            for (bool loggedIn : {false, true})
                for (int status = 0; status < 3; ++status) // disconnected, connecting, connected
                    for (bool publicIp : {false, true})
                        for (bool blockIPv6 : {false, true})
                            for (bool split : {false, true}) {
                                // The status becomes two flags: 0 gives false/false, 1 gives
                                // false/true and 2 gives true/true, so "connected" does not occur
                                // without "connecting or connected".
                                const FirewallParams p = m_bed->params(ks, loggedIn, status == 2, status > 0, publicIp,
                                                                       blockIPv6, split);
                                // Starting from no filters matters because an IPv6 block that
                                // already exists keeps its weight. Going straight from a
                                // combination without Block IPv6 to one with it would leave the
                                // weight at 0 where the table counts on 4, and the tunnel permit
                                // of weight 2 would then win.
                                m_core->applyFirewall(allOff());
                                m_core->applyFirewall(p);
                                const QString row = QStringLiteral("ks %1 login %2 status %3 ip %4 v6 %5 split %6")
                                                        .arg(ks).arg(loggedIn).arg(status).arg(publicIp)
                                                        .arg(blockIPv6).arg(split);
                                const QString wrong = mismatches(*m_bed, p);
                                QVERIFY2(wrong.isEmpty(), qPrintable(row + QStringLiteral(": ") + wrong));
                                // The rule set's meaning, independent of the flag-by-flag table above.
                                const bool holds = loggedIn
                                    && (ks == AppSettings::KSDuringAppLaunch
                                        || (ks == AppSettings::KSWithConnectedVPN && status > 0 && publicIp));
                                QCOMPARE(FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), kServer, 443)), !holds);
                                // Block IPv6 works without the kill switch once the VPN is
                                // starting. With KSNever, status 1 and blockIPv6 set, holds is
                                // false and IPv4 stays open, yet this expects IPv6 to be blocked.
                                QCOMPARE(FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), kServer6, 443)),
                                         !holds && !(blockIPv6 && (status > 0 || holds)));
                                // The tunnel has to stay open whenever the switch holds, including
                                // KSDuringAppLaunch with status 0, so the permit must not wait for
                                // a connection.
                                if (holds)
                                    QVERIFY(FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), kServer, 443, true)));
                            }
    }

    void onOffOnAndNoChangeTwice()
    {
        // KSDuringAppLaunch with a login holds without any VPN activity, so the other flags can
        // stay false.
        const FirewallParams on = m_bed->params(AppSettings::KSDuringAppLaunch, true, false, false, false, false, false);
        const FirewallParams off = m_bed->params(AppSettings::KSNever, true, false, false, false, false, false);
        const sim::WfpFlow internet = m_bed->flow(FirewallBed::otherApp(), kServer, 443);
        m_core->applyFirewall(on);
        QVERIFY(!FirewallBed::permits(internet));
        // The counter shows whether an identical apply left WFP alone; looking at the verdicts
        // could not tell that from deleting and adding the same filters again.
        const quint64 changes = sim::wfpChangeCount();
        m_core->applyFirewall(on);
        QCOMPARE(sim::wfpChangeCount(), changes);
        m_core->applyFirewall(off);
        QVERIFY(FirewallBed::permits(internet));
        // Switching off removes the filters but keeps these two objects, so the count is 2 and not
        // 0.
        QCOMPARE(sim::wfpObjectCount(), 2); // provider and sublayer
        // Turning the rules on again only works if the removal also emptied the slots. A leftover
        // key would make a rule look present and its filter would not be added.
        m_core->applyFirewall(on);
        QVERIFY(!FirewallBed::permits(internet));
        QCOMPARE(mismatches(*m_bed, on), QString());
    }

    void adapterChangeMovesTheTunnelPermit()
    {
        FirewallParams p = m_bed->params(AppSettings::KSDuringAppLaunch, true, false, false, false, false, false);
        m_core->applyFirewall(p);
        const sim::SimNetworkInterface second = zvtest::simTapAdapter(12);
        sim::addNetworkInterface(second);
        // Adapters come back in the order the system lists them, so index 1 is the one just added.
        // value() gives a null pointer if there is no second one, which the next check catches.
        p.tunnelAdapter = getAllNetworkAdapters(kTapAdapterDescription).value(1);
        QVERIFY(p.tunnelAdapter);
        // The rule was on and stays on, but the adapter differs, so its filters are replaced and
        // the change is logged. Qt Test fails the test if an announced message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "allowVPN: ON -> ON");
        m_core->applyFirewall(p);
        // The bed builds tunnel flows for its own adapter, so the interface has to be swapped by
        // hand.
        sim::WfpFlow viaNew = m_bed->flow(FirewallBed::otherApp(), kServer, 443, true);
        viaNew.localInterfaceLuid = second.luid.Value;
        QVERIFY(FirewallBed::permits(viaNew));
        // The old adapter must lose its permit, or traffic could still leave through an interface
        // that is no longer the tunnel.
        QVERIFY(!FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), kServer, 443, true)));
    }

    void ipv6PrefixFollowsTheNetwork()
    {
        FirewallParams p = m_bed->params(AppSettings::KSDuringAppLaunch, true, false, false, false, true, false);
        m_core->applyFirewall(p);
        QVERIFY(FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), QStringLiteral("2001:db8:5:7::1"), 445)));
        // The LAN permit is derived from this address: 2001:db8:9:9::10 opens 2001:db8:9:9::/64,
        // and the filter for the previous /64 has to go.
        p.network.ipAddress6 = QStringLiteral("2001:db8:9:9::10");
        m_core->applyFirewall(p);
        QVERIFY(!FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), QStringLiteral("2001:db8:5:7::1"), 445)));
        QVERIFY(FirewallBed::permits(m_bed->flow(FirewallBed::otherApp(), QStringLiteral("2001:db8:9:9::1"), 445)));
        // Without an IPv6 address the slot stays empty and the rule reads as mixed.
        p.network.ipAddress6.clear();
        m_core->applyFirewall(p);
        // Slot 9 belongs to the /64 permit and stays null without an address. With the other LAN
        // slots filled, the rule counts as neither on nor off, so even an apply with unchanged
        // parameters goes through it again and logs this.
        QTest::ignoreMessage(QtInfoMsg, "allowLAN: MIXED -> ON");
        m_core->applyFirewall(p);
        QVERIFY(m_core->killSwitchSlots().permitLAN[9].isNull());
    }

    // The IPv6 block is remade whenever its weight changes, in either order of the two settings.
    void blockIPv6WeightFollowsTheSetting()
    {
        FirewallParams p = m_bed->params(AppSettings::KSDuringAppLaunch, true, false, false, false, false, false);
        m_core->applyFirewall(p);
        int weight = -2;
        filterWeight(m_core->killSwitchSlots().blockAll[1], &weight);
        QCOMPARE(weight, 0);
        const sim::WfpFlow tunnel6 = m_bed->flow(FirewallBed::otherApp(), kServer6, 443, true);
        QVERIFY(FirewallBed::permits(tunnel6));
        p.blockIPv6 = true;
        QTest::ignoreMessage(QtInfoMsg, "blockAll(IPv6): ON -> ON");
        m_core->applyFirewall(p);
        filterWeight(m_core->killSwitchSlots().blockAll[1], &weight);
        QCOMPARE(weight, 4);
        QVERIFY(!FirewallBed::permits(tunnel6)); // the tunnel permit (weight 2) no longer lets IPv6 out
        QCOMPARE(mismatches(*m_bed, p), QString());
        p.blockIPv6 = false;
        m_core->applyFirewall(p);
        filterWeight(m_core->killSwitchSlots().blockAll[1], &weight);
        QCOMPARE(weight, 0);
        QVERIFY(FirewallBed::permits(tunnel6));
        // Block IPv6 alone: only the IPv6 block, weight 4.
        m_core->applyFirewall(allOff());
        p = m_bed->params(AppSettings::KSNever, true, true, true, true, true, false);
        m_core->applyFirewall(p);
        QVERIFY(m_core->killSwitchSlots().blockAll[0].isNull());
        filterWeight(m_core->killSwitchSlots().blockAll[1], &weight);
        QCOMPARE(weight, 4);
    }

    void failuresLeaveNoDriftAndAreRetried_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("whenRemoving");
        QTest::newRow("one add fails") << "FwpmFilterAdd0" << false;
        QTest::newRow("commit fails") << "FwpmTransactionCommit0" << false;
        QTest::newRow("app id cannot be made") << "FwpmGetAppIdFromFileName0" << false;
        QTest::newRow("a delete fails") << "FwpmFilterDeleteByKey0" << true;
        QTest::newRow("commit fails while removing") << "FwpmTransactionCommit0" << true;
    }
    void failuresLeaveNoDriftAndAreRetried()
    {
        QFETCH(QString, call);
        QFETCH(bool, whenRemoving);
        const FirewallParams on = m_bed->params(AppSettings::KSDuringAppLaunch, true, false, false, false, false, false);
        const FirewallParams off = m_bed->params(AppSettings::KSNever, true, false, false, false, false, false);
        const FirewallParams& target = whenRemoving ? off : on;
        if (whenRemoving)
            m_core->applyFirewall(on);
        sim::failCall(call, FWP_E_IN_USE);
        m_core->applyFirewall(target);
        sim::clearFailures();

        // Every slot names a filter in force, and every filter of ours in force has its slot.
        QSet<QUuid> inForce;
        for (const sim::WfpFilterInfo& f : sim::wfpFilters())
            if (f.provider == zvProviderKey)
                inForce.insert(f.key);
        QSet<QUuid> held;
        const KillSwitchSlots& s = m_core->killSwitchSlots();
        for (int i = 0; i < KillSwitchSlots::count; ++i)
            if (!s.at(i).isNull())
                held.insert(s.at(i));
        QCOMPARE(held, inForce);

        // The next apply brings WFP in line.
        m_core->applyFirewall(target);
        QCOMPARE(mismatches(*m_bed, target), QString());
        if (whenRemoving)
            QCOMPARE(sim::wfpObjectCount(), 2);
    }

private:
    // Declared in the order init() fills them, so if cleanup() does not run, destruction still
    // takes the core first and the directory last.
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
    std::unique_ptr<FirewallBed> m_bed;
    std::unique_ptr<WinAppCore> m_core;
};

QTEST_MAIN(TestKillSwitch)
#include "tst_firewall_killswitch.moc"

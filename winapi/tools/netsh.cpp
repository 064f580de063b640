/*
 * Plays netsh on the simulated firewall store. The command line is joined and split again into
 * tokens, the leading words choose the handler, and for rule commands the rest becomes key=value
 * pairs. Rule handlers edit the rules inside a callback given to updateFirewall, then print
 * netsh's message and return 0 or 1. The two reset commands only add a line to the list of resets.
 */
#include "wintool.h"

#include "winapi/sim/tools_store.h"

using winapi::sim::FirewallRule;

namespace {

const QByteArray kNoMatch = "\r\nNo rules match the specified criteria.\r\n\r\n";

// "key=value" tokens; keys lower case, in order. Bare words come as key with an empty value.
using Pairs = QList<QPair<QString, QString>>;

// Splits at the first equals sign, so a value may contain more of them: program=C:\a=b.exe gives
// program and C:\a=b.exe.
Pairs pairs(const QStringList& tokens)
{
    Pairs result;
    for (const QString& t : tokens) {
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq < 0)
            result.append({t.toLower(), QString()});
        else
            result.append({t.left(eq).toLower(), t.mid(eq + 1)});
    }
    return result;
}

// The first of repeated keys wins here, while in apply the last one does. A missing key and an
// empty value look the same; has tells them apart.
QString value(const Pairs& p, const QString& key)
{
    for (const auto& kv : p)
        if (kv.first == key)
            return kv.second;
    return {};
}

bool has(const Pairs& p, const QString& key)
{
    for (const auto& kv : p)
        if (kv.first == key)
            return true;
    return false;
}

// The name has to match in any case, dir and program only when given; other criteria have no
// effect. Stored directions must be lower case, since only the criterion is lowered.
bool matches(const FirewallRule& r, const Pairs& criteria)
{
    if (r.name.compare(value(criteria, QStringLiteral("name")), Qt::CaseInsensitive) != 0)
        return false;
    if (has(criteria, QStringLiteral("dir")) && r.direction != value(criteria, QStringLiteral("dir")).toLower())
        return false;
    if (has(criteria, QStringLiteral("program"))
        && r.program.compare(value(criteria, QStringLiteral("program")), Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

// Applies action=, enable=, program= and edge= of a rule command to a rule.
bool apply(FirewallRule& r, const Pairs& p)
{
    // dir= is taken too, name= is skipped because the callers handle it, and an unknown key fails.
    // Pairs before a bad one have already changed r, so the caller must not keep r after a false
    // result.
    for (const auto& kv : p) {
        const QString v = kv.second.toLower();
        if (kv.first == QLatin1String("action")) {
            if (v != QLatin1String("allow") && v != QLatin1String("block"))
                return false;
            r.action = v;
        } else if (kv.first == QLatin1String("enable")) {
            if (v != QLatin1String("yes") && v != QLatin1String("no"))
                return false;
            r.enabled = v == QLatin1String("yes");
        } else if (kv.first == QLatin1String("dir")) {
            if (v != QLatin1String("in") && v != QLatin1String("out"))
                return false;
            r.direction = v;
        } else if (kv.first == QLatin1String("program")) {
            r.program = kv.second;
        } else if (kv.first == QLatin1String("edge")) {
            r.edge = v;
        } else if (kv.first != QLatin1String("name")) {
            return false;
        }
    }
    return true;
}

int badArguments()
{
    wintool::out("A specified value is not valid.\r\n\r\n");
    return 1;
}

int setRule(const Pairs& all)
{
    int split = -1;
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).first == QLatin1String("new"))
            split = i;
    if (split < 0 || value(all, QStringLiteral("name")).isEmpty())
        return badArguments();
    // For name=App dir=in new enable=no, split is 2: the first two pairs select the rules and the
    // last is the change.
    const Pairs criteria = all.mid(0, split);
    const Pairs changes = all.mid(split + 1);
    int updated = 0;
    bool valid = true;
    winapi::sim::updateFirewall([&](QList<FirewallRule>& rules, QStringList&) {
        for (FirewallRule& r : rules)
            if (matches(r, criteria)) {
                // apply comes first so that it runs for each matching rule even after one has
                // failed. With no match the changes are never checked, and the answer is the
                // no-match text.
                valid = apply(r, changes) && valid;
                ++updated;
            }
        return valid && updated > 0;
    });
    if (!valid)
        return badArguments();
    if (updated == 0) {
        wintool::out(kNoMatch);
        return 1;
    }
    wintool::out(QStringLiteral("\r\nUpdated %1 rule(s).\r\nOk.\r\n\r\n").arg(updated));
    return 0;
}

int addRule(const Pairs& p)
{
    FirewallRule r;
    r.name = value(p, QStringLiteral("name"));
    r.enabled = true;
    // Cleared so that the checks below see only what the command gave: action is required, and a
    // missing direction becomes in.
    r.action.clear();
    r.direction.clear();
    if (r.name.isEmpty() || !apply(r, p) || r.action.isEmpty())
        return badArguments();
    if (r.direction.isEmpty())
        r.direction = QStringLiteral("in");
    winapi::sim::updateFirewall([&](QList<FirewallRule>& rules, QStringList&) {
        rules << r;
        return true;
    });
    wintool::out("Ok.\r\n\r\n");
    return 0;
}

int deleteRule(const Pairs& criteria)
{
    if (value(criteria, QStringLiteral("name")).isEmpty())
        return badArguments();
    int deleted = 0;
    winapi::sim::updateFirewall([&](QList<FirewallRule>& rules, QStringList&) {
        // Backwards, so that a removal does not shift the rules still to be looked at.
        for (int i = rules.size() - 1; i >= 0; --i)
            if (matches(rules.at(i), criteria)) {
                rules.removeAt(i);
                ++deleted;
            }
        return deleted > 0;
    });
    if (deleted == 0) {
        wintool::out(kNoMatch);
        return 1;
    }
    wintool::out(QStringLiteral("\r\nDeleted %1 rule(s).\r\nOk.\r\n\r\n").arg(deleted));
    return 0;
}

void recordReset(const QString& what)
{
    winapi::sim::updateFirewall([&](QList<FirewallRule>&, QStringList& resets) {
        resets << what;
        return true;
    });
}

} // namespace

// netsh reads its whole command line, however the caller split it into arguments.
int wintool::netsh(const QStringList& arguments)
{
    // Quotes must survive in the arguments: a single argument name=My Rule without them becomes
    // name=My and a bare word rule, which apply rejects, while name="My Rule" stays one pair.
    const QStringList tokens = splitCommandLine(arguments.join(QLatin1Char(' ')));
    QStringList lower;
    for (const QString& t : tokens)
        lower << t.toLower();

    if (lower.mid(0, 3) == QStringList{"advfirewall", "firewall", "set"} && lower.value(3) == QLatin1String("rule"))
        return setRule(pairs(tokens.mid(4)));
    if (lower.mid(0, 4) == QStringList{"advfirewall", "firewall", "add", "rule"})
        return addRule(pairs(tokens.mid(4)));
    if (lower.mid(0, 4) == QStringList{"advfirewall", "firewall", "delete", "rule"})
        return deleteRule(pairs(tokens.mid(4)));
    if (lower.mid(0, 3) == QStringList{"int", "ip", "reset"}) {
        recordReset(QStringLiteral("int ip reset %1").arg(tokens.mid(3).join(QLatin1Char(' '))).trimmed());
        out("Resetting Interface, OK!\r\nRestart the computer to complete this action.\r\n");
        return 0;
    }
    if (lower == QStringList{"winsock", "reset"}) {
        recordReset(QStringLiteral("winsock reset"));
        out("\r\nSucessfully reset the Winsock Catalog.\r\nYou must restart the computer in order to complete the reset.\r\n\r\n");
        return 0;
    }
    out(QStringLiteral("The following command was not found: %1.\r\n").arg(tokens.join(QLatin1Char(' '))));
    return 1;
}

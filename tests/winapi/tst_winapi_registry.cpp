/*
 * Tests the simulated registry through the Windows-style calls and through the simulator's own
 * helpers, each checking what the other wrote. The cases cover letter case, access rights, buffer
 * sizes, value types, scripted failures and the keys of a fresh machine. The same program also
 * serves as a second process: started again with a child mode, it reads and writes the parent's
 * registry and exits before a test runs. Every test begins with a new work directory and a machine
 * reset.
 */
#include "selfprocess.h"
#include "testenv.h"
#include "winapi/registry.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// Relative to HKEY_LOCAL_MACHINE: the simulator's helpers take it without a root, and reach the
// same key as the calls that name the root.
const QString kKey = QStringLiteral("SOFTWARE\\Zentrava\\Test");

// The result becomes the exit code, telling which step failed: 2 for opening, 3 for a missing
// value or wrong type, 4 for writing, 99 for an unknown mode. 0 is success.
int runChild(const QString& mode, const QStringList& args)
{
    if (mode == QLatin1String("read")) {
        // Another process of the machine reads what the parent wrote, and answers.
        HKEY key = nullptr;
        // KEY_READ alone would not do, since the answer is written through the same handle.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, args.value(0), 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return 2;
        QByteArray data;
        quint32 size = 1024;
        quint32 type = 0;
        if (RegQueryValueExW(key, QStringLiteral("fromParent"), &type, &data, &size) != ERROR_SUCCESS || type != REG_DWORD)
            return 3;
        // Adding one proves that the child really read the parent's value: 41 comes back as 42.
        const Status s = RegSetValueExW(key, QStringLiteral("fromChild"), REG_DWORD, regDwordData(regDwordFromData(data) + 1));
        RegCloseKey(key);
        return s == ERROR_SUCCESS ? 0 : 4;
    }
    return 99;
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT
public:
    // A child must leave here, before the test runner gets the object. Otherwise it would run all
    // the tests itself and start further children.
    TestRegistry()
    {
        if (!zvtest::childMode().isEmpty())
            std::exit(runChild(zvtest::childMode(), zvtest::childArgs()));
    }

private slots:
    // The directory is made first and the machine reset after it, so a test does not depend on
    // keys written by an earlier one.
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup() { m_dir.reset(); }

    void createWriteReadAnyCase()
    {
        HKEY key = nullptr;
        quint32 disposition = 0;
        QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key, &disposition), ERROR_SUCCESS);
        // Tells a newly made key from one that was already there, which also confirms that the
        // reset left none behind.
        QCOMPARE(disposition, REG_CREATED_NEW_KEY);
        QCOMPARE(RegSetValueExW(key, QStringLiteral("Path"), REG_EXPAND_SZ, regStringData(QStringLiteral("%SystemRoot%\\x"))),
                 ERROR_SUCCESS);
        QCOMPARE(RegSetValueExW(key, QStringLiteral("Count"), REG_DWORD, regDwordData(7)), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);

        // Other letter case, parent keys created on the way.
        QVERIFY(sim::registryKeyExists(QStringLiteral("software\\ZENTRAVA")));
        HKEY again = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.toUpper(), 0, KEY_READ, &again), ERROR_SUCCESS);
        quint32 type = 0;
        QByteArray data;
        quint32 size = 1024;
        QCOMPARE(RegQueryValueExW(again, QStringLiteral("PATH"), &type, &data, &size), ERROR_SUCCESS);
        QCOMPARE(type, REG_EXPAND_SZ);
        QCOMPARE(regStringFromData(data), QStringLiteral("%SystemRoot%\\x"));
        // On success size is changed from the room offered, 1024, to the bytes actually returned.
        QCOMPARE(size, quint32(data.size()));
        QCOMPARE(sim::registryValue(kKey, QStringLiteral("count")).value().toUInt(), 7u);
        // A read-only handle cannot write.
        QCOMPARE(RegSetValueExW(again, QStringLiteral("Count"), REG_DWORD, regDwordData(8)), ERROR_ACCESS_DENIED);
        // Replacing keeps the first spelling and the order.
        sim::setRegistryDword(kKey, QStringLiteral("PATH"), 1);
        QCOMPARE(sim::registryValueNames(kKey), (QStringList{QStringLiteral("Path"), QStringLiteral("Count")}));
        RegCloseKey(again);
    }

    void bufferSizesAndTypes()
    {
        sim::setRegistryString(kKey, QStringLiteral("Image"), QStringLiteral("%SystemRoot%\\a.exe"), true);
        sim::setRegistryDword(kKey, QStringLiteral("Type"), 32);
        HKEY key = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);

        // Filled beforehand to show that a query with too little room leaves the buffer as it was.
        QByteArray data("untouched");
        quint32 size = 4;
        QCOMPARE(RegQueryValueExW(key, QStringLiteral("Image"), nullptr, &data, &size), ERROR_MORE_DATA);
        QCOMPARE(data, QByteArray("untouched"));
        // The needed size is in bytes and includes the terminator: 18 characters plus one, times
        // two, is 38.
        QCOMPARE(size, quint32((QStringLiteral("%SystemRoot%\\a.exe").size() + 1) * 2));

        // Type restriction, with and without expansion.
        size = 1024;
        QCOMPARE(RegGetValueW(key, QString(), QStringLiteral("Image"), RRF_RT_REG_SZ, nullptr, &data, &size),
                 ERROR_UNSUPPORTED_TYPE);
        quint32 type = 0;
        // RRF_NOEXPAND hands back the stored text with its variable still in place.
        QCOMPARE(RegGetValueW(key, QString(), QStringLiteral("Image"), RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, &data,
                              &size),
                 ERROR_SUCCESS);
        QCOMPARE(regStringFromData(data), QStringLiteral("%SystemRoot%\\a.exe"));
        size = 1024;
        // Without RRF_NOEXPAND the variable is replaced and the type is reported as REG_SZ,
        // although REG_EXPAND_SZ is stored. This call also reaches the value by root and subkey
        // instead of an open key.
        QCOMPARE(RegGetValueW(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Image"), RRF_RT_ANY, &type, &data, &size),
                 ERROR_SUCCESS);
        QCOMPARE(type, REG_SZ);
        QCOMPARE(regStringFromData(data), QStringLiteral("C:\\Windows\\a.exe"));
        // Exactly the size of a DWORD, so the smallest sufficient buffer is accepted.
        size = 4;
        QCOMPARE(RegGetValueW(key, QString(), QStringLiteral("Type"), RRF_RT_REG_DWORD, &type, &data, &size), ERROR_SUCCESS);
        QCOMPARE(regDwordFromData(data), 32u);

        QCOMPARE(RegQueryValueExW(key, QStringLiteral("Missing"), &type, &data, &size), ERROR_FILE_NOT_FOUND);
        HKEY none = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nobody"), 0, KEY_READ, &none),
                 ERROR_FILE_NOT_FOUND);
        QVERIFY(!none);
        RegCloseKey(key);
        // A closed handle is no longer known, so closing it twice is reported as an error.
        QCOMPARE(RegCloseKey(key), ERROR_INVALID_HANDLE);
    }

    void perKeyFailures()
    {
        sim::setRegistryDword(kKey, QStringLiteral("A"), 1);
        sim::setRegistryDword(QStringLiteral("SOFTWARE\\Other"), QStringLiteral("A"), 1);
        // Fails one call on this key only. The lower-case path shows that the key is matched in
        // any letter case.
        sim::failRegistryKey(QStringLiteral("RegSetValueExW"), kKey.toLower(), ERROR_ACCESS_DENIED, 1);
        HKEY key = nullptr;
        HKEY other = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Other"), 0, KEY_ALL_ACCESS, &other),
                 ERROR_SUCCESS);
        // Writing to the other key first shows that it neither fails nor uses up the single
        // failure.
        QCOMPARE(RegSetValueExW(other, QStringLiteral("A"), REG_DWORD, regDwordData(2)), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExW(key, QStringLiteral("A"), REG_DWORD, regDwordData(2)), ERROR_ACCESS_DENIED);
        // The refused write must leave the old value, 1, in place.
        QCOMPARE(sim::registryValue(kKey, QStringLiteral("A")).value().toUInt(), 1u);
        QCOMPARE(RegSetValueExW(key, QStringLiteral("A"), REG_DWORD, regDwordData(3)), ERROR_SUCCESS); // once only
        // A count of -1 keeps failing, hence the two attempts below. It is set only now because
        // both handles had to be opened first.
        sim::failRegistryKey(QStringLiteral("RegOpenKeyExW"), kKey, ERROR_ACCESS_DENIED, -1);
        HKEY third = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &third), ERROR_ACCESS_DENIED);
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &third), ERROR_ACCESS_DENIED);
        RegCloseKey(key);
        RegCloseKey(other);
    }

    void freshMachineHasServiceKeys()
    {
        const sim::RegistryValue image = sim::registryValue(
            QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Dnscache"), QStringLiteral("ImagePath"));
        QCOMPARE(image.type, REG_EXPAND_SZ);
        QCOMPARE(image.value().toString(), QStringLiteral("%SystemRoot%\\system32\\svchost.exe -k NetworkService -p"));
        // The same service key in lower case, so the built-in keys follow the same case rule as
        // written ones.
        QCOMPARE(sim::registryValue(QStringLiteral("system\\currentcontrolset\\services\\dnscache"), QStringLiteral("type"))
                     .value()
                     .toUInt(),
                 32u);
    }

    void anotherProcessSeesTheMachine()
    {
        sim::setRegistryDword(kKey, QStringLiteral("fromParent"), 41);
        // The child has ended once its exit code is known, so its answer can be read straight
        // afterwards.
        const zvtest::SelfRun run = zvtest::runSelf(QStringLiteral("read"), {kKey});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sim::registryValue(kKey, QStringLiteral("fromChild")).value().toUInt(), 42u);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_winapi_registry.moc"

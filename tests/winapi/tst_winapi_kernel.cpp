#include "selfprocess.h"
#include "testenv.h"
#include "winapi/kernel.h"
#include "winapi/security.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

using namespace winapi;

namespace {

long printingFilter(const ExceptionRecord& record)
{
    // One line of two hex fields with one space between; crashFilter splits on that space and
    // compares the first field with the code in base 16.
    std::printf("%x %llx\n", record.exceptionCode, static_cast<unsigned long long>(record.exceptionAddress));
    // Output to a pipe is buffered, and the process is about to end through a fault, so the line
    // is pushed out now or the parent may read nothing.
    std::fflush(stdout);
    // The verdict picks the ending that the parent sees: execute-handler gives a normal exit with
    // a code, continue-search gives a crash.
    return qEnvironmentVariable("ZV_CHILD_ARGS") == QLatin1String("search") ? EXCEPTION_CONTINUE_SEARCH
                                                                             : EXCEPTION_EXECUTE_HANDLER;
}

// Child modes: fault in the named way under a filter that prints the exception record.
int runChild(const QString& mode)
{
    // Has to be in place before the fault below, since the filter is what prints the record.
    SetUnhandledExceptionFilter(printingFilter);
    // An unset variable reads as 0. Taking the zero from the environment and keeping it volatile
    // stops the compiler from working out the faults in advance or dropping them.
    volatile int zero = qEnvironmentVariableIntValue("ZV_NO_SUCH_VARIABLE");
    if (mode == QLatin1String("segv")) {
        volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<quintptr>(zero));
        *nowhere = 1;
    } else if (mode == QLatin1String("fpe")) {
        // Volatile operands keep the division in the running program instead of letting it be
        // folded away.
        volatile int one = 1;
        one = one / zero;
    } else if (mode == QLatin1String("ill")) {
        ::raise(SIGILL);
    } else if (mode == QLatin1String("abort")) {
        std::abort();
    }
    // An unknown mode ends here too. 99 differs from the codes crashFilter expects, such as 5 for
    // c0000005.
    return 99; // no fault happened
}

QString expanded(const QString& text, quint32 buffer = MAX_PATH, quint32* needed = nullptr)
{
    // A preset value shows whether the call wrote its output: an empty result in a test means the
    // call emptied it, not that it was left alone.
    QString out = QStringLiteral("untouched");
    const quint32 n = ExpandEnvironmentStrings(text, &out, buffer);
    if (needed)
        *needed = n;
    return out;
}

} // namespace

class TestKernel : public QObject
{
    Q_OBJECT
public:
    // Exiting here keeps a child from entering the test run, whose own output would mix with the
    // two fields the parent parses.
    TestKernel()
    {
        if (!zvtest::childMode().isEmpty())
            std::exit(runChild(zvtest::childMode()));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    // Destroys the old directory object before init makes the next one; plain assignment in init
    // would build the new one while the old still lived.
    void cleanup() { m_dir.reset(); }

    // A new file gets the list and the content; anything already at the path, a link included, is
    // refused and left as it was.
    void createsNewFilesOnly()
    {
        const QList<AccessAllowed> access{{GetCurrentUserSid()}, {QString::fromLatin1(SID_LOCAL_SYSTEM)}};
        QVERIFY(!access.first().sid.isEmpty());
        const QString path = m_dir->filePath("secret.txt");
        QCOMPARE(CreateFileWithAccessList(path, access, "key"), ERROR_SUCCESS);
        QCOMPARE(sim::fileAccessList(path).value_or(QList<AccessAllowed>()), access);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("key"));
        QCOMPARE(int(QFile::permissions(path) & 0x0077), 0);

        QCOMPARE(CreateFileWithAccessList(path, access, "other"), ERROR_FILE_EXISTS);
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("key"));

        // A planted link to a file the attacker reads stays a link and gets nothing.
        const QString bait = m_dir->filePath("bait.txt");
        const QString link = m_dir->filePath("link.txt");
        QVERIFY(QFile::link(bait, link));
        QCOMPARE(CreateFileWithAccessList(link, access, "key"), ERROR_FILE_EXISTS);
        QVERIFY(!QFile::exists(bait));

        QCOMPARE(CreateFileWithAccessList(m_dir->filePath("none.txt"), {}, "key"), ERROR_INVALID_PARAMETER);
    }

    void formatMessage_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("success") << 0u << QByteArray("The operation completed successfully.\r\n");
        QTest::newRow("access denied") << 5u << QByteArray("Access is denied.\r\n");
        QTest::newRow("timeout") << 1460u << QByteArray("This operation returned because the timeout period expired.\r\n");
        // An empty text marks a code without a message; formatMessage derives the expected last
        // error from it.
        QTest::newRow("no text") << 0xDEADu << QByteArray();
    }
    void formatMessage()
    {
        QFETCH(quint32, code);
        QFETCH(QByteArray, text);
        // Cleared first, so an error left by earlier calls can't pass for this call's own, and a
        // success must leave it at ERROR_SUCCESS.
        SetLastError(ERROR_SUCCESS);
        QCOMPARE(FormatMessage(code), text);
        QCOMPARE(GetLastError(), text.isEmpty() ? ERROR_MR_MID_NOT_FOUND : ERROR_SUCCESS);
    }

    void lastErrorIsPerThread()
    {
        SetLastError(ERROR_ACCESS_DENIED);
        // Starts at a value other than ERROR_SUCCESS, so the comparison below proves that the
        // thread really read its own fresh value.
        Status seenByOther = 1;
        std::thread other([&] {
            seenByOther = GetLastError();
            SetLastError(ERROR_NOT_FOUND);
        });
        // Joining puts the other thread's write to seenByOther, and its own SetLastError, before
        // the checks.
        other.join();
        QCOMPARE(seenByOther, ERROR_SUCCESS);
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    }

    void expandEnvironment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("system root") << "%SystemRoot%\\system32\\shell32.dll" << "C:\\Windows\\system32\\shell32.dll";
        QTest::newRow("any case") << "%systemroot%|%PROGRAMFILES%|%ProgramFiles(x86)%"
                                  << "C:\\Windows|C:\\Program Files|C:\\Program Files (x86)";
        QTest::newRow("user") << "%APPDATA% %USERNAME%" << "C:\\Users\\User\\AppData\\Roaming User";
        QTest::newRow("unknown stays") << "%NOPE%\\x" << "%NOPE%\\x";
        // The percent sign that closes an unknown name can open the next one: %NOPE is copied,
        // then %SystemRoot% is expanded.
        QTest::newRow("unknown then known") << "%NOPE%SystemRoot%" << "%NOPEC:\\Windows";
        // The two signs enclose a single space, which names no variable, so both stay.
        QTest::newRow("lone percent") << "100% %" << "100% %";
        QTest::newRow("empty name") << "%%" << "%%";
        QTest::newRow("no variables") << "plain" << "plain";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("set by test") << "%zv_extra%" << "extra value";
    }
    void expandEnvironment()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // Set for all rows, used by the last one; the differing case of the name checks that
        // lookup ignores case.
        sim::setEnvironmentVariable(QStringLiteral("ZV_Extra"), QStringLiteral("extra value"));
        quint32 needed = 0;
        QCOMPARE(expanded(text, MAX_PATH, &needed), result);
        // The count includes the terminator, also when nothing is expanded: "plain" needs 6 and
        // the empty text 1.
        QCOMPARE(needed, quint32(result.size() + 1));
    }

    void expandEnvironmentLimit()
    {
        const QString prefix = QStringLiteral("%SystemRoot%\\"); // expands to 11 characters
        // 259 characters and the terminator fit the 260 of MAX_PATH...
        QCOMPARE(expanded(prefix + QString(259 - 11, 'a')).size(), 259);
        // ...one more does not: empty result, the size needed, and the buffer error.
        SetLastError(ERROR_SUCCESS);
        quint32 needed = 0;
        QCOMPARE(expanded(prefix + QString(260 - 11, 'a'), MAX_PATH, &needed), QString());
        // 11 characters from the prefix and 249 letters make 260, and the terminator makes 261.
        QCOMPARE(needed, 261u);
        QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        // A source that is short until expanded counts by its result.
        sim::setEnvironmentVariable(QStringLiteral("LONG"), QString(300, 'x'));
        // The source has 6 characters, but its result needs 301 places, more than the default 260;
        // the next call gives exactly 301 and succeeds.
        QCOMPARE(expanded(QStringLiteral("%LONG%")), QString());
        QCOMPARE(expanded(QStringLiteral("%LONG%"), 301).size(), 300);
        // Removing a variable leaves its reference as written.
        sim::setEnvironmentVariable(QStringLiteral("long"), QString());
        // The variable was set as LONG and removed as long, so removal ignores case as well.
        QCOMPARE(expanded(QStringLiteral("%LONG%")), QStringLiteral("%LONG%"));
    }

    void osVersionDefault()
    {
        OsVersionInfo v;
        // Overwritten so that the 10 checked below must come from the call and not from the
        // structure's initial value.
        v.majorVersion = 0;
        QVERIFY(GetVersionEx(&v));
        QCOMPARE(v.majorVersion, 10u);
        QCOMPARE(v.minorVersion, 0u);
        QCOMPARE(v.buildNumber, 19045u);
        QCOMPARE(v.servicePackMajor, quint16(0));
        QCOMPARE(v.productVersion, QStringLiteral("10"));
    }

    void osVersionSet_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("sp");
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("atLeast7sp1");
        QTest::addColumn<bool>("atLeast8");
        QTest::newRow("7") << 6 << 1 << 0 << "7" << false << false;
        QTest::newRow("7 sp1") << 6 << 1 << 1 << "7sp1" << true << false;
        QTest::newRow("8") << 6 << 2 << 0 << "8" << true << true;
        QTest::newRow("8.1") << 6 << 3 << 0 << "8.1" << true << true;
        // The service pack counts only when major and minor are equal: 6.0 with pack 2 is below
        // 6.1 with pack 1, while 6.2 without a pack is above it.
        QTest::newRow("vista sp2") << 6 << 0 << 2 << "vistasp2" << false << false;
        QTest::newRow("10") << 10 << 0 << 0 << "10" << true << true;
    }
    void osVersionSet()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, sp);
        QFETCH(QString, product);
        QFETCH(bool, atLeast7sp1);
        QFETCH(bool, atLeast8);
        OsVersionInfo set;
        set.majorVersion = quint32(major);
        set.minorVersion = quint32(minor);
        set.servicePackMajor = quint16(sp);
        set.buildNumber = 7601;
        // Left empty so that the product name has to be derived from the numbers, as 6.1 with pack
        // 1 becomes 7sp1.
        set.productVersion.clear();
        sim::setOsVersion(set);
        OsVersionInfo v;
        QVERIFY(GetVersionEx(&v));
        QCOMPARE(int(v.majorVersion), major);
        QCOMPARE(int(v.servicePackMajor), sp);
        QCOMPARE(v.buildNumber, 7601u);
        QCOMPARE(v.productVersion, product);
        QCOMPARE(IsWindowsVersionOrGreater(6, 1, 1), atLeast7sp1);
        QCOMPARE(IsWindowsVersionOrGreater(6, 2, 0), atLeast8);
    }

    void failInjection()
    {
        QString name;
        // The last argument is how many calls fail: two here, one by default, -1 for no limit, and
        // 0 to end the failures.
        sim::failCall(QStringLiteral("GetUserName"), ERROR_ACCESS_DENIED, 2);
        QVERIFY(!GetUserName(&name));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QVERIFY(!GetUserName(&name));
        QVERIFY(GetUserName(&name));
        QCOMPARE(name, QStringLiteral("User"));

        sim::failCall(QStringLiteral("GetUserName"), ERROR_NOT_ENOUGH_MEMORY); // once
        QVERIFY(!GetUserName(&name));
        QCOMPARE(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        QVERIFY(GetUserName(&name));

        sim::failCall(QStringLiteral("GetUserName"), ERROR_INVALID_FUNCTION, -1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!GetUserName(&name));
        // Other calls are not affected; clearing ends it.
        QString expansion;
        // One character and the terminator make 2.
        QVERIFY(ExpandEnvironmentStrings(QStringLiteral("x"), &expansion) == 2);
        sim::failCall(QStringLiteral("GetUserName"), ERROR_INVALID_FUNCTION, 0);
        QVERIFY(GetUserName(&name));

        // Failed calls are logged too: 3 in the first block, 2 in the second, 5 in the loop and 1
        // after clearing make 11.
        QCOMPARE(sim::callLog().count(QStringLiteral("GetUserName()")), 11);
        sim::clearCallLog();
        expanded(QStringLiteral("%TEMP%"));
        // The log keeps the argument as it was passed, before expansion.
        QCOMPARE(sim::callLog(), QStringList{QStringLiteral("ExpandEnvironmentStrings(%TEMP%)")});
    }

    void userName()
    {
        sim::setUserName(QStringLiteral("Анна"));
        QString name = QStringLiteral("before");
        QVERIFY(!GetUserName(&name, 4)); // 4 characters and the terminator need 5
        QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        // A buffer that is too small leaves the name alone, unlike ExpandEnvironmentStrings, which
        // empties its output.
        QCOMPARE(name, QStringLiteral("before"));
        QVERIFY(GetUserName(&name, 5));
        QCOMPARE(name, QStringLiteral("Анна"));
        QCOMPARE(expanded(QStringLiteral("%USERNAME%")), QStringLiteral("Анна"));
    }

    void interruptTime()
    {
        quint64 a = 0, b = 0, c = 0;
        QVERIFY(QueryUnbiasedInterruptTime(&a));
        QTest::qSleep(20);
        QVERIFY(QueryUnbiasedInterruptTime(&b));
        // 20 ms is 200000 units; the lower bound of 150000 allows for a coarse timer and the upper
        // one of 5 s for a busy host. A clock that ran backwards would wrap the unsigned
        // difference and fail the upper bound.
        QVERIFY2(b - a >= 150000 && b - a < 50000000, qPrintable(QString::number(b - a))); // ~20 ms in 100 ns
        sim::advanceUnbiasedInterruptTime(600000000); // one minute
        QVERIFY(QueryUnbiasedInterruptTime(&c));
        // No upper bound, as real time passes on top of the added minute.
        QVERIFY(c - b >= 600000000);
    }

    void localCodec()
    {
        QCOMPARE(GetACP(), 1252u);
        QCOMPARE(local8BitCodec()->fromUnicode(QStringLiteral("é")), QByteArray("\xE9"));
        QVERIFY(setLocal8BitCodec("IBM 866"));
        QCOMPARE(GetACP(), 866u);
        QCOMPARE(local8BitCodec()->toUnicode(QByteArray("\x80")), QStringLiteral("А"));
        QVERIFY(setLocal8BitCodec("IBM 850"));
        QCOMPARE(GetACP(), 850u);
        QVERIFY(!setLocal8BitCodec("no such codec"));
        // A failed change keeps the codec that was set before.
        QCOMPARE(GetACP(), 850u);
        sim::resetMachine();
        QCOMPARE(GetACP(), 1252u);
    }

    void crashFilter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<quint32>("code");
        QTest::newRow("access violation") << "segv" << EXCEPTION_ACCESS_VIOLATION;
        QTest::newRow("divide by zero") << "fpe" << EXCEPTION_INT_DIVIDE_BY_ZERO;
        QTest::newRow("illegal instruction") << "ill" << EXCEPTION_ILLEGAL_INSTRUCTION;
        QTest::newRow("abort") << "abort" << STATUS_FATAL_APP_EXIT;
    }
    void crashFilter()
    {
        QFETCH(QString, mode);
        QFETCH(quint32, code);
        const zvtest::SelfRun run = zvtest::runSelf(mode);
        QVERIFY(run.started);
        // Exactly two fields also means that the filter ran once and the child printed nothing
        // else.
        const QList<QByteArray> fields = run.output.trimmed().split(' ');
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0), QByteArray::number(code, 16));
        // The segv child writes to address 0, yet a nonzero value is expected, so the field is not
        // the target of the write.
        QVERIFY(fields.at(1).toULongLong(nullptr, 16) != 0);
        // The handler's verdict ends the process with the exception code (its low byte on this host).
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, int(code & 0xFF));
    }

    void crashFilterContinueSearchCrashes()
    {
        const zvtest::SelfRun run = zvtest::runSelf(QStringLiteral("segv"), {QStringLiteral("search")});
        // The space after the code makes this a match of the whole first field.
        QVERIFY(run.output.startsWith("c0000005 "));
        QCOMPARE(run.exitStatus, QProcess::CrashExit);
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestKernel)
#include "tst_winapi_kernel.moc"

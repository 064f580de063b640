/*
 * Pins down the text that an error produces. The data tables feed errorCodeText and
 * Error::errorString; further tests cover the capture of the Windows last error, the debug stream
 * and transport in a QVariant. SystemError objects are turned into plain Error values in the
 * table, and their code, message and place must survive that. The system messages are compared in
 * English.
 */
#include "core/error.h"
#include "winapi/kernel.h"

#include <QtTest>

class TestError : public QObject
{
    Q_OBJECT
private slots:
    void codeText_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("ntstatus") << 0xC0000005u << "0xc0000005";
        QTest::newRow("hresult E_FAIL") << 0x80004005u << "0x80004005";
        // 0x80070002 is negative as an int but must print as unsigned decimal, 2147942402, while
        // the two codes above print in hex.
        QTest::newRow("win32 hresult") << 0x80070002u << "2147942402";
        QTest::newRow("access denied hresult") << 0x80070005u << "2147942405";
        QTest::newRow("plain") << 2u << "2";
        QTest::newRow("five") << 5u << "5";
        QTest::newRow("zero") << 0u << "0";
    }
    void codeText()
    {
        QFETCH(quint32, code);
        QFETCH(QString, text);
        QCOMPARE(errorCodeText(static_cast<int>(code)), text);
    }

    void errorString_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << Error() << "Unknown error code 0: Success";
        QTest::newRow("unknown bare") << Error(ZV_HERE, Error::Unknown) << "Unknown error";
        // Empty text counts as none: no colon is left hanging.
        QTest::newRow("unknown empty text") << Error(ZV_HERE, Error::Unknown, QString()) << "Unknown error";
        QTest::newRow("unknown text") << Error(ZV_HERE, Error::Unknown, "disk gone") << "Unknown error: disk gone";
        QTest::newRow("timed out") << Error(ZV_HERE, Error::TaskTimedOut) << "Unknown error code 1404: TaskTimedOut";
        // The extra text "x" is dropped here; for Error::Unknown it is shown.
        QTest::newRow("adapter") << Error(ZV_HERE, Error::NetworkAdapterNotFound, "x")
                                 << "Unknown error code 1600: NetworkAdapterNotFound";
        QTest::newRow("negative") << Error(ZV_HERE, Error::CliTimeout) << "Unknown error code -101: CliTimeout";
        QTest::newRow("unnamed") << Error(ZV_HERE, Error::Code(4242)) << "Unknown error code 4242: ";
        QTest::newRow("system 5") << Error(SystemError(ZV_HERE, 5)) << "System error 5: Access is denied.";
        QTest::newRow("system 0") << Error(SystemError(ZV_HERE, 0))
                                  << "System error 0: The operation completed successfully.";
        Error inside = SystemError(ZV_HERE, 2);
        // Entry 2 of params names the call that failed; when it is empty, as in the rows above,
        // the "inside" part is left out.
        inside.params[2] = "CreateFile";
        QTest::newRow("system inside") << inside
                                       << "System error 2 inside CreateFile: The system cannot find the file specified.";
        QTest::newRow("system hresult") << Error(SystemError(ZV_HERE, int(0x80004005u)))
                                        << "System error 0x80004005: ";
    }
    void errorString()
    {
        QFETCH(Error, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorString(), text);
    }

    void systemErrorReadsLastErrorAtConstruction()
    {
        winapi::SetLastError(winapi::ERROR_ACCESS_DENIED);
        SystemError e(ZV_HERE);
        // Clearing the last error before the checks proves that the 5 was stored by the
        // constructor and is not read later.
        winapi::SetLastError(0);
        QCOMPARE(e.systemCode, 5);
        QCOMPARE(e.code(), Error::System);
        QCOMPARE(e.params.size(), 3);
        QCOMPARE(e.params.at(1), QStringLiteral("Access is denied."));
        QVERIFY(e.params.at(2).isEmpty());
    }

    void whatIsStandardText()
    {
        Error e(ZV_HERE, Error::OpenVPNError, "x");
        QCOMPARE(QByteArray(e.what()), QByteArray("Unknown exception"));
    }

    void debugOutput()
    {
        // A hand-made location with fixed file and line, unlike ZV_HERE, gives text that can be
        // compared; the null category prints as empty brackets.
        Error noCategory(ErrorLocation{nullptr, "src/x.cpp", 12}, Error::Unknown, "boom");
        QString out;
        {
            // The inner scope destroys the QDebug, which completes its output, before out is read.
            QDebug d(&out);
            d << noCategory;
        }
        QCOMPARE(out, QStringLiteral("Unknown error: boom [] src/x.cpp:12 "));

        Error withCategory(ErrorLocation{QLoggingCategory::defaultCategory(), "a.cpp", 3}, Error::TaskTimedOut);
        out.clear();
        {
            QDebug d(&out);
            // nospace must still hold after the error is streamed, so the bar follows the line
            // number directly.
            d.nospace() << withCategory << "|";
        }
        QCOMPARE(out, QStringLiteral("Unknown error code 1404: TaskTimedOut [default] a.cpp:3|"));
    }

    void queuedAndInVariant()
    {
        QVERIFY(QMetaType::type("Error") != QMetaType::UnknownType);
        Error e(ZV_HERE, Error::OpenVPNTLSHandshakeError);
        const QVariant v = QVariant::fromValue(e);
        QCOMPARE(v.value<Error>().code(), Error::OpenVPNTLSHandshakeError);
        // Two enumerators share the value 2; the name given for it is System, not Check.
        QCOMPARE(Error::codeName(2), QStringLiteral("System"));
        QCOMPARE(int(Error::Check), 2);
    }
};

QTEST_GUILESS_MAIN(TestError)
#include "tst_core_error.moc"

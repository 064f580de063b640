/*
 * Encrypts the same bytes with SettingsCipher and with a child openssl process and compares the
 * results, then checks how bad input, a foreign key and a missing key are handled. The key is
 * state of the whole process: initCrypto sets it, and encrypt and decrypt use the key that was set
 * last. Each test therefore calls initCrypto before it encrypts or decrypts. Qt Test runs the
 * slots in the order they are declared, which the last test relies on.
 */
#include "core/settingscipher.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

// The settings cipher against the openssl command line with the same key material.
class TestCipher : public QObject
{
    Q_OBJECT

    static QByteArray opensslEnc(const QByteArray& password, const QByteArray& input, bool decrypt = false)
    {
        QProcess p;
        // -nosalt leaves out the salt header, so the output is bare ciphertext and depends on
        // password and input alone. The digest is named because openssl's default differs between
        // releases, and another digest would give another key.
        QStringList args{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-md"),
                         QStringLiteral("sha1"), QStringLiteral("-nosalt"),
                         QStringLiteral("-pass"), QStringLiteral("stdin")};
        if (decrypt)
            args << QStringLiteral("-d");
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForStarted())
            return "<openssl did not start>";
        // The password goes on the first line of stdin, so it never shows in a process list.
        p.write(password + '\n' + input);
        // End of file tells openssl that the input is complete; with the pipe open it would keep
        // waiting for more.
        p.closeWriteChannel();
        p.waitForFinished();
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<openssl failed>");
    }

private slots:
    void matchesOpenssl_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("15 bytes") << QByteArray("abcdefghijklmno");
        QTest::newRow("16 bytes") << QByteArray("abcdefghijklmnop");
        QTest::newRow("code") << QByteArray("K7Q2-9XZA-44PL");
        // The length is explicit because the text holds a zero byte, where a plain C string would
        // end.
        QTest::newRow("utf-8 and binary") << QByteArray("\xd0\x9f\xd0\xb0\x00\x01\xff", 7);
        QTest::newRow("config") << QByteArray(5000, 'x');
    }

    void matchesOpenssl()
    {
        QFETCH(QByteArray, plain);
        const QByteArray id = QSysInfo::machineUniqueId();
        QVERIFY2(!id.isEmpty(), "this host has no machine id");
        QVERIFY(SettingsCipher::initCrypto());
        const QByteArray cipher = SettingsCipher::encrypt(plain);
        // Padding adds 1 to 16 bytes, so whole blocks grow too: 0 and 15 bytes give 16, 16 give
        // 32, 5000 give 16 * (312 + 1) = 5008.
        QCOMPARE(cipher.size(), 16 * (plain.size() / 16 + 1));
        QCOMPARE(cipher, opensslEnc(id, plain));
        QCOMPARE(opensslEnc(id, cipher, true), plain);
        QCOMPARE(SettingsCipher::decrypt(cipher), plain);
        QCOMPARE(SettingsCipher::encrypt(plain), cipher); // deterministic on one machine
        QVERIFY(!SettingsCipher::cryptoFailed());
    }

    void idIsCutAtZeroByte()
    {
        // 7 bytes, a zero byte and 7 more make 15. The key must come from the first 7 alone, which
        // openssl confirms with the password "machine".
        QVERIFY(SettingsCipher::initCrypto(QByteArray("machine\0ignored", 15)));
        const QByteArray cipher = SettingsCipher::encrypt("secret");
        QCOMPARE(cipher, opensslEnc("machine", "secret"));
        QVERIFY(SettingsCipher::initCrypto());
        QVERIFY(SettingsCipher::encrypt("secret") != cipher);
    }

    // Bad input fails without touching the failure flag: it means only "no key".
    void badInputFailsQuietlyForTheFlag_data()
    {
        QTest::addColumn<QByteArray>("cipher");
        QTest::addColumn<bool>("warns");
        QTest::newRow("absent value") << QByteArray() << false;
        QTest::newRow("not a block multiple") << QByteArray(17, 'a') << true;
        QTest::newRow("bad padding") << QByteArray(32, 'a') << true;
    }

    void badInputFailsQuietlyForTheFlag()
    {
        QFETCH(QByteArray, cipher);
        QFETCH(bool, warns);
        QVERIFY(SettingsCipher::initCrypto());
        // An announced message that does not arrive fails the test, so this also checks that the
        // warning is given.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, "Decrypt: EVP_DecryptFinal failed");
        QCOMPARE(SettingsCipher::decrypt(cipher), QByteArray());
        QVERIFY(!SettingsCipher::cryptoFailed());
    }

    void wrongMachineKeyDoesNotDecrypt()
    {
        QVERIFY(SettingsCipher::initCrypto("other machine"));
        const QByteArray cipher = SettingsCipher::encrypt("a password of some length");
        QVERIFY(SettingsCipher::initCrypto());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Decrypt: .* failed"));
        QVERIFY(SettingsCipher::decrypt(cipher) != "a password of some length");
    }

    // Last: the flag is sticky for the process.
    void noKeyRefusesToEncrypt()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unable to derive the key"));
        QVERIFY(!SettingsCipher::initCrypto(QByteArray()));
        QVERIFY(SettingsCipher::cryptoFailed());
        QVERIFY(!SettingsCipher::hasKey());
        QTest::ignoreMessage(QtWarningMsg, "Encrypt: no key derived");
        // Even empty text encrypts to 16 bytes, so an empty result here can only mean refusal.
        QCOMPARE(SettingsCipher::encrypt("secret"), QByteArray());
        QTest::ignoreMessage(QtWarningMsg, "Decrypt: no key derived");
        QCOMPARE(SettingsCipher::decrypt(QByteArray(16, 'a')), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_core_cipher.moc"

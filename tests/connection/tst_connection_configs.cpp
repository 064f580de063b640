#include "connection/openvpn/configsmanager.h"
#include "core/error.h"
#include "ovpnconfigarchive.h"
#include "core/settingscipher.h"
#include "testenv.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>
#include <memory>

using namespace zvtest;

class TestConfigs : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestWorkDir> m_dir;

    // Runs one preparation and gives its result.
    static bool prepare(ConfigsManager& m, const QByteArray& zip)
    {
        QSignalSpy done(&m, &ConfigsManager::prepareConfigsFinished);
        m.prepareConfigs(zip);
        if (done.isEmpty() && !done.wait(30000))
            return false;
        return done.first().first().toBool();
    }
    QString staging() const { return m_dir->filePath("staging"); }

    static quint16 u16(const QByteArray& z, int at) { return qFromLittleEndian<quint16>(z.constData() + at); }
    static quint32 u32(const QByteArray& z, int at) { return qFromLittleEndian<quint32>(z.constData() + at); }
    static void putU16(QByteArray& z, int at, quint16 v) { qToLittleEndian(v, z.data() + at); }
    static void putU32(QByteArray& z, int at, quint32 v) { qToLittleEndian(v, z.data() + at); }
    // Calls patch with the offsets of the named entry's directory record and local header.
    template <typename Patch>
    static QByteArray patchEntry(QByteArray z, const QByteArray& name, Patch patch)
    {
        const int eocd = z.size() - 22;
        int pos = int(u32(z, eocd + 16));
        for (int n = u16(z, eocd + 10); n > 0; --n) {
            const int nameLen = u16(z, pos + 28);
            if (z.mid(pos + 46, nameLen) == name)
                patch(z, pos, int(u32(z, pos + 42)));
            pos += 46 + nameLen + u16(z, pos + 30) + u16(z, pos + 32);
        }
        return z;
    }
    // Files of the working folder (the test's staging aside) that hold key material in the clear.
    QStringList filesWithKeys() const
    {
        QStringList found;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(staging()))
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray data = f.readAll();
                if (data.contains("PRIVATE KEY-----") || data.contains("OpenVPN Static key"))
                    found << QDir(m_dir->path()).relativeFilePath(path);
            }
        }
        return found;
    }

private slots:
    void init()
    {
        m_dir.reset(new TestWorkDir);
        initConfigPaths();
        QVERIFY(SettingsCipher::initCrypto(QByteArray("configs test machine")));
    }
    void cleanup() { m_dir.reset(); }

    void unpacksPrunesAndEncrypts()
    {
        ConfigsManager m;
        ZipSpec spec;
        spec.files = {{"windows/config/Alpha, One.ovpn", "remote 10.0.0.1 443\r\nverb 3\r\n"},
                      {"windows/config/Beta.ovpn", "verb 4\r\n"},
                      {"windows/config/notes.txt", "kept as is"},
                      {"mac os/config/x.ovpn", "mac"},
                      {"other os/y.ovpn", "other"},
                      {"readme.txt", "top level"}};
        QVERIFY(prepare(m, makeZip(staging(), spec)));
        // The archive holds the keys in the clear: only the encrypted set stays.
        QVERIFY(!QFile::exists(configsZipPath));
        QVERIFY(!QFileInfo::exists(configsDir + "/mac os"));
        QVERIFY(!QFileInfo::exists(configsDir + "/other os"));
        QVERIFY(QFileInfo::exists(configsDir + "/readme.txt"));
        QVERIFY(!QFileInfo::exists(ConfigsManager::freshDir()));

        QFile stored(configsWinDir + "/Beta.ovpn");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains("verb"));
        QCOMPARE(ConfigsManager::readConfig("Alpha, One"), QString("remote 10.0.0.1 443\r\nverb 3\r\n"));
        QCOMPARE(ConfigsManager::readConfig("Beta"), QString("verb 4\r\n"));
        QFile other(configsWinDir + "/notes.txt");
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("kept as is"));
    }

    void secondArchiveReplacesFirst()
    {
        ConfigsManager m;
        QVERIFY(prepare(m, makeConfigArchive(staging(), {{"Old", "old\r\n"}})));
        QVERIFY(prepare(m, makeConfigArchive(staging(), {{"New", "new\r\n"}})));
        QCOMPARE(ConfigsManager::readConfig("New"), QString("new\r\n"));
        QVERIFY(!QFile::exists(configsWinDir + "/Old.ovpn"));
        QVERIFY(!QFileInfo::exists(configsDir + ".old"));
    }

    void badArchiveKeepsOldSet_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link entry") << "link";
        QTest::newRow("entry climbing out") << "climb";
        QTest::newRow("oversized content") << "oversized";
        QTest::newRow("not a zip") << "garbage";
        QTest::newRow("truncated zip") << "truncated";
        QTest::newRow("entry inflates beyond its size") << "sizelie";
        QTest::newRow("end record hides entries") << "hidden";
        QTest::newRow("encrypted entry") << "encrypted";
        QTest::newRow("no windows configuration") << "nowindows";
    }
    void badArchiveKeepsOldSet()
    {
        QFETCH(QString, kind);
        ConfigsManager m;
        QVERIFY(prepare(m, makeConfigArchive(staging(), {{"Good", "good\r\n"}})));

        QByteArray zip;
        ZipSpec spec;
        spec.files = {{"windows/config/Evil.ovpn", "evil\r\n"}};
        if (kind == "link") {
            spec.links = {{"windows/config/Link.ovpn", "/etc/passwd"}};
            zip = makeZip(staging(), spec);
        } else if (kind == "climb") {
            spec.files.append(qMakePair(QString("../../outside.txt"), QByteArray("escaped")));
            zip = makeZip(staging(), spec);
        } else if (kind == "oversized") {
            spec.files.append(qMakePair(QString("big.bin"), QByteArray(QByteArray(int(64 * 1024 * 1024 + 1), '\0'))));
            zip = makeZip(staging(), spec);
        } else if (kind == "sizelie") {
            // A megabyte of zeros that claims ten bytes.
            spec.files.append(qMakePair(QString("zeros.bin"), QByteArray(1024 * 1024, '\0')));
            zip = patchEntry(makeZip(staging(), spec), "zeros.bin", [](QByteArray& z, int cd, int local) {
                putU32(z, cd + 24, 10);
                putU32(z, local + 22, 10);
            });
        } else if (kind == "hidden") {
            for (int i = 0; i < 20; ++i)
                spec.files.append(qMakePair(QString("filler%1.txt").arg(i), QByteArray(100, 'x')));
            zip = makeZip(staging(), spec);
            const int eocd = zip.size() - 22;
            putU16(zip, eocd + 8, 1);
            putU16(zip, eocd + 10, 1);
        } else if (kind == "encrypted") {
            zip = patchEntry(makeZip(staging(), spec), "windows/config/Evil.ovpn", [](QByteArray& z, int cd, int local) {
                putU16(z, cd + 8, u16(z, cd + 8) | 1);
                putU16(z, local + 6, u16(z, local + 6) | 1);
            });
        } else if (kind == "nowindows") {
            spec.files = {{"mac os/config/Evil.ovpn", "evil\r\n"}, {"readme.txt", "no configurations"}};
            zip = makeZip(staging(), spec);
        } else if (kind == "garbage") {
            zip = QByteArray("PK\x03\x04 this is not an archive");
        } else {
            zip = makeZip(staging(), spec);
            zip.chop(30);
        }
        QVERIFY(!zip.isEmpty());
        QVERIFY(!prepare(m, zip));
        QCOMPARE(ConfigsManager::readConfig("Good"), QString("good\r\n"));
        QVERIFY(!QFile::exists(configsWinDir + "/Evil.ovpn"));
        QVERIFY(!QFileInfo::exists(ConfigsManager::freshDir()));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("outside.txt")));
        QVERIFY(!QFileInfo::exists(QDir(m_dir->path()).absoluteFilePath("../outside.txt")));
        // The set in force still serves a connection.
        QVERIFY(ConfigsManager::hasConfigs());
        QVERIFY(!QFile::exists(configsZipPath));
    }

    void noKeyInClearAfterUnpackOrCrash()
    {
        const QByteArray key = "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n";
        ConfigsManager m;
        ZipSpec spec;
        spec.files = {{"windows/config/Alpha.ovpn", "verb 3\r\n<key>\r\n" + key + "</key>\r\n"},
                      {"windows/config/in_123456789012345.key", key},
                      {"windows/config/ta.key", "-----BEGIN OpenVPN Static key V1-----\nab\n"},
                      {"keys/client.pem", "cert\n" + key},
                      {"windows/config/readme.txt", "no secrets"}};
        QVERIFY(prepare(m, makeZip(staging(), spec)));
        QCOMPARE(filesWithKeys(), QStringList());
        QVERIFY(QFile::exists(configsWinDir + "/readme.txt"));
        QVERIFY(ConfigsManager::readConfig("Alpha").contains("BEGIN PRIVATE KEY"));

        // A run that ended without cleaning up: the working configuration, the proxy
        // credentials, the archive and a half-unpacked set are still there.
        auto leave = [](const QString& path, const QByteArray& content) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        leave(currentConfigPath, key);
        leave(proxyAuthPath, "user\npassword");
        leave(configsZipPath, key);
        leave(ConfigsManager::freshDir() + "/windows/config/Half.ovpn", key);
        QVERIFY(!filesWithKeys().isEmpty());
        ConfigsManager restarted;
        QCOMPARE(filesWithKeys(), QStringList());
        QVERIFY(!QFile::exists(proxyAuthPath));
        QVERIFY(ConfigsManager::readConfig("Alpha").contains("BEGIN PRIVATE KEY"));
    }

    void noKeyKeepsNothingInClear()
    {
        ConfigsManager m;
        QVERIFY(!SettingsCipher::initCrypto(QByteArray()));
        QVERIFY(!prepare(m, makeConfigArchive(staging(), {{"Plain", "secret key material\r\n"}})));
        QVERIFY(!QFile::exists(configsWinDir + "/Plain.ovpn"));
        QVERIFY_EXCEPTION_THROWN(ConfigsManager::readConfig("Plain"), Error);
    }

    void readConfigErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing server") << "Nobody";
        QTest::newRow("path in name") << "../../Good";
        QTest::newRow("empty name") << "";
    }
    void readConfigErrors()
    {
        QFETCH(QString, name);
        ConfigsManager m;
        QVERIFY(prepare(m, makeConfigArchive(staging(), {{"Good", "good\r\n"}})));
        QFile::copy(configsWinDir + "/Good.ovpn", m_dir->filePath("Good.ovpn"));
        try {
            ConfigsManager::readConfig(name);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::Unknown);
        }
    }

    void undecryptableConfigIsAnError()
    {
        ConfigsManager m;
        QVERIFY(prepare(m, makeConfigArchive(staging(), {{"Good", "good\r\n"}})));
        QVERIFY(SettingsCipher::initCrypto(QByteArray("another machine")));
        QVERIFY_EXCEPTION_THROWN(ConfigsManager::readConfig("Good"), Error);
    }
};

QTEST_GUILESS_MAIN(TestConfigs)
#include "tst_connection_configs.moc"

#include "connection/openvpn/configsmanager.h"
#include "core/error.h"
#include "ovpnconfigarchive.h"
#include "core/settingscipher.h"
#include "testenv.h"

#include <QSignalSpy>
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
        QVERIFY(QFile::exists(configsZipPath));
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

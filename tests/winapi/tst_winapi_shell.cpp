/*
 * Checks the simulated shell functions: drive paths mapped onto the host disk, known folders,
 * shell link files, localized names and relative paths. Tests write files through sim:: calls into
 * a fresh work directory and read them back through the Win32 or COM style functions. loadLink()
 * bundles the COM steps for shellLinks(), and cleanup() requires that no COM object is left, so
 * each reference has to be released by the time a test returns.
 */
#include "testenv.h"
#include "winapi/kernel.h"
#include "winapi/shell.h"
#include "winapi/sim/control.h"

#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// COM objects are given up with Release(), not delete. This lets a unique_ptr drop its reference
// on each way out of a function.
struct LinkDeleter
{
    void operator()(IShellLinkW* link) const { link->Release(); }
};
using LinkPtr = std::unique_ptr<IShellLinkW, LinkDeleter>;

// A shell link loaded from path; null when creating or loading fails (*loadResult then tells why).
LinkPtr loadLink(const QString& path, HRESULT* loadResult = nullptr)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    // Taken over before the next call that can fail, so the early return below releases the link
    // as well.
    LinkPtr owned(link);
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        return {};
    const HRESULT hr = file->Load(path, STGM_SHARE_DENY_WRITE);
    // QueryInterface added a second reference to the object. It is dropped on success and failure
    // alike, leaving owned as the only holder here.
    file->Release();
    if (loadResult)
        *loadResult = hr;
    // A link that failed to load is released when owned goes out of scope. The move is needed
    // because a unique_ptr cannot be copied into the conditional's result.
    return SUCCEEDED(hr) ? std::move(owned) : LinkPtr();
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    void cleanup()
    {
        // Runs once the test's local pointers are gone, so a count other than 0 means that a
        // reference was leaked.
        QCOMPARE(sim::comObjectCount(), 0);
        m_dir.reset();
    }

    void drivePathsMapOntoTheDiskWithoutRegardToCase()
    {
        sim::writeModule(QStringLiteral("C:\\Program Files\\App\\App.exe"), {});
        QString longPath;
        // On success the result is the length without the terminator, and the path keeps the
        // caller's spelling, not the one on the disk.
        QCOMPARE(GetLongPathName(QStringLiteral("c:\\PROGRAM FILES\\app\\app.EXE"), &longPath),
                 quint32(QStringLiteral("c:\\PROGRAM FILES\\app\\app.EXE").size()));
        QCOMPARE(longPath, QStringLiteral("c:\\PROGRAM FILES\\app\\app.EXE"));
        QVERIFY(sim::diskPath(QStringLiteral("C:\\Program Files\\App\\App.exe")).startsWith(QDir::currentPath()));

        // Three failures are told apart: a missing file in an existing folder, a missing folder,
        // and a network path.
        QCOMPARE(GetLongPathName(QStringLiteral("C:\\Program Files\\App\\none.exe"), &longPath), 0u);
        QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
        QCOMPARE(GetLongPathName(QStringLiteral("C:\\Nowhere\\none.exe"), &longPath), 0u);
        QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
        QCOMPARE(GetLongPathName(QStringLiteral("\\\\server\\share\\x.exe"), &longPath), 0u);
        QCOMPARE(GetLastError(), ERROR_BAD_NETPATH);
        // Too small a buffer: the size needed, result untouched.
        longPath = QStringLiteral("untouched");
        // The path has 28 characters, and the 29 returned counts the terminator as well. A return
        // value larger than the buffer size passed in is the sign that nothing was written.
        QCOMPARE(GetLongPathName(QStringLiteral("C:\\Program Files\\App\\App.exe"), &longPath, 10), 29u);
        QCOMPARE(longPath, QStringLiteral("untouched"));

        QString system;
        // Here the call succeeds, so the 19 characters are counted without a terminator.
        QCOMPARE(GetSystemDirectory(&system), 19u);
        QCOMPARE(system, QStringLiteral("C:\\Windows\\system32"));
        // A reset machine already has these system files on its disk.
        QVERIFY(QFile::exists(sim::diskPath(system + QStringLiteral("\\shell32.dll"))));
        QVERIFY(QFile::exists(sim::diskPath(system + QStringLiteral("\\WWAHost.exe"))));
    }

    void knownFolders()
    {
        QString path;
        // The folder does not exist on the fresh machine, so the verifying call fails.
        // KF_FLAG_DONT_VERIFY gives the path all the same, as a path on the host disk.
        QCOMPARE(SHGetKnownFolderPath(FOLDERID_CommonPrograms, 0, nullptr, &path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        QCOMPARE(SHGetKnownFolderPath(FOLDERID_CommonPrograms, KF_FLAG_DONT_VERIFY, nullptr, &path), S_OK);
        QCOMPARE(path, sim::diskPath(QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs")));
        // The per-user folder follows the current user name, so it is set before asking.
        sim::setUserName(QStringLiteral("Ann"));
        QCOMPARE(SHGetKnownFolderPath(FOLDERID_Programs, KF_FLAG_DONT_VERIFY, nullptr, &path), S_OK);
        QCOMPARE(path, sim::diskPath(QStringLiteral("C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs")));
        // A newly made id matches no known folder.
        QCOMPARE(SHGetKnownFolderPath(QUuid::createUuid(), KF_FLAG_DONT_VERIFY, nullptr, &path), E_INVALIDARG);
    }

    void shellLinks()
    {
        const QString dir = sim::commonProgramsFolder();
        // The values are the target, the flag for a link without a path, the arguments, the icon
        // file and the icon index.
        sim::writeShellLink(dir + QStringLiteral("/App.lnk"),
                            {QStringLiteral("%ProgramFiles%\\App\\App.exe"), false, QStringLiteral("--quiet"),
                             QStringLiteral("%SystemRoot%\\system32\\shell32.dll"), -3});
        sim::writeShellLink(dir + QStringLiteral("/Item.lnk"), {QString(), true});
        // 3 characters plus 254 make 257. The endings below bring that to 259 and 260, one on each
        // side of what MAX_PATH leaves after the terminator.
        const QString longTarget = QStringLiteral("C:\\") + QString(254, QLatin1Char('a'));
        sim::writeShellLink(dir + QStringLiteral("/Long.lnk"), {longTarget + QStringLiteral(".e")});
        sim::writeShellLink(dir + QStringLiteral("/TooLong.lnk"), {longTarget + QStringLiteral(".ex")});
        QFile document(dir + QStringLiteral("/Notes.lnk"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("not a link");
        document.close();

        LinkPtr link = loadLink(dir + QStringLiteral("/App.lnk"));
        QVERIFY(link);
        QString text;
        // GetPath expands the variable in the target, while GetIconLocation below hands its path
        // back as it was stored.
        QCOMPARE(link->GetPath(&text, MAX_PATH, nullptr, 0), S_OK);
        QCOMPARE(text, QStringLiteral("C:\\Program Files\\App\\App.exe"));
        QCOMPARE(link->GetArguments(&text, MAX_PATH), S_OK);
        QCOMPARE(text, QStringLiteral("--quiet"));
        int index = 0;
        QCOMPARE(link->GetIconLocation(&text, MAX_PATH, &index), S_OK);
        QCOMPARE(text, QStringLiteral("%SystemRoot%\\system32\\shell32.dll"));
        QCOMPARE(index, -3);

        link = loadLink(dir + QStringLiteral("/Item.lnk"));
        // S_FALSE passes a SUCCEEDED test too, so the exact value is compared. The text still held
        // the icon path and has to be cleared by the call.
        QCOMPARE(link->GetPath(&text, MAX_PATH, nullptr, 0), S_FALSE);
        QVERIFY(text.isEmpty());

        // 259 characters and the terminator fill the buffer; one more does not fit.
        link = loadLink(dir + QStringLiteral("/Long.lnk"));
        QCOMPARE(link->GetPath(&text, MAX_PATH, nullptr, 0), S_OK);
        QCOMPARE(text.size(), 259);
        link = loadLink(dir + QStringLiteral("/TooLong.lnk"));
        QCOMPARE(link->GetPath(&text, MAX_PATH, nullptr, 0), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));

        HRESULT hr = S_OK;
        // Unreadable content, a missing file and a network path each give their own error.
        QVERIFY(!loadLink(dir + QStringLiteral("/Notes.lnk"), &hr));
        QCOMPARE(hr, E_FAIL);
        QVERIFY(!loadLink(dir + QStringLiteral("/Missing.lnk"), &hr));
        QCOMPARE(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        QVERIFY(!loadLink(QStringLiteral("\\\\server\\share\\App.lnk"), &hr));
        QCOMPARE(hr, HRESULT_FROM_WIN32(ERROR_BAD_NETPATH));
    }

    // A name is stored as a module and a negative resource id behind an @ sign. Reading it splits
    // the two, so "@C:\\calc.exe,-5" comes back as the module path and the id 5.
    void localizedNamesFromDesktopIni()
    {
        const QString dir = sim::commonProgramsFolder() + QStringLiteral("/Zubehoer");
        sim::writeShellLink(dir + QStringLiteral("/Rechner.lnk"), {QStringLiteral("C:\\calc.exe")});
        sim::writeShellLink(dir + QStringLiteral("/Plain.lnk"), {QStringLiteral("C:\\calc.exe")});
        // Without a file name the entry describes the folder itself.
        sim::writeLocalizedName(dir, QString(), QStringLiteral("@%SystemRoot%\\system32\\shell32.dll,-21761"));
        sim::writeLocalizedName(dir, QStringLiteral("Rechner.lnk"), QStringLiteral("@C:\\calc.exe,-5"));
        QFile ini(dir + QStringLiteral("/desktop.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The length is given explicitly, so exactly the two bytes of the byte order mark are
        // compared.
        QCOMPARE(ini.read(2), QByteArray("\xFF\xFE", 2)); // UTF-16 as the shell writes it

        QString module;
        int id = 0;
        QCOMPARE(SHGetLocalizedName(dir, &module, MAX_PATH, &id), S_OK);
        // The variable in the module path is left for the caller to expand.
        QCOMPARE(module, QStringLiteral("%SystemRoot%\\system32\\shell32.dll"));
        QCOMPARE(id, 21761);
        QCOMPARE(SHGetLocalizedName(dir + QStringLiteral("/rechner.LNK"), &module, MAX_PATH, &id), S_OK);
        QCOMPARE(module, QStringLiteral("C:\\calc.exe"));
        QCOMPARE(id, 5);
        // Plain.lnk exists but has no entry in desktop.ini, and Missing.lnk does not exist; both
        // have to fail.
        QVERIFY(FAILED(SHGetLocalizedName(dir + QStringLiteral("/Plain.lnk"), &module, MAX_PATH, &id)));
        QVERIFY(FAILED(SHGetLocalizedName(dir + QStringLiteral("/Missing.lnk"), &module, MAX_PATH, &id)));
    }

    void relativePaths_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("relative"); // null: fails
        QTest::newRow("below") << "C:\\Start\\Programs" << "C:\\Start\\Programs\\A\\B\\x.lnk" << ".\\A\\B\\x.lnk";
        // The folder part differs in case and still counts as the same folder.
        QTest::newRow("directly in") << "C:\\Start\\Programs" << "c:\\start\\programs\\x.lnk" << ".\\x.lnk";
        QTest::newRow("beside") << "C:\\Start\\Programs" << "C:\\Start\\Other\\x.lnk" << "..\\Other\\x.lnk";
        // Host paths use forward slashes, but the result is written with backslashes.
        QTest::newRow("host paths") << "/tmp/w/Programs" << "/tmp/w/Programs/A/x.lnk" << ".\\A\\x.lnk";
        QTest::newRow("other drive") << "C:\\Start" << "D:\\Start\\x.lnk" << QString();
    }
    void relativePaths()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, relative);
        QString path;
        // The attributes say which end is a folder. As from is one, the way starts inside it, so
        // the "beside" row needs a single step up. A null expectation stands for failure, and path
        // is then not looked at.
        QCOMPARE(PathRelativePathTo(&path, from, FILE_ATTRIBUTE_DIRECTORY, to, FILE_ATTRIBUTE_NORMAL), !relative.isNull());
        if (!relative.isNull())
            QCOMPARE(path, relative);
    }
};

QTEST_MAIN(TestShell)
#include "tst_winapi_shell.moc"

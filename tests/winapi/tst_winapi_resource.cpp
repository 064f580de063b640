/*
 * Tests loading icons and strings from simulated program files, and icons from image files on the
 * simulated disk. A test writes a module or an icon file, opens it through the Windows-style
 * calls, and compares names, sizes, pixel colours and error codes. Each image is filled with a
 * single colour, so one pixel tells which image was chosen. After every test the counts of live
 * icons and loaded modules must be zero, so whatever a test loads it must also release.
 */
#include "testenv.h"
#include "winapi/kernel.h"
#include "winapi/resource.h"
#include "winapi/sim/control.h"

#include <QImageWriter>
#include <QtTest>

#include <memory>

using namespace winapi;

namespace {

// The argument is either a small number or a pointer to text. The number has to be ruled out
// first, because reading it as text would follow an invalid address. Id 7 becomes "#7".
QString enumName(LPCWSTR name)
{
    return IS_INTRESOURCE(name) ? QStringLiteral("#%1").arg(RESOURCE_ID(name)) : QString::fromUtf16(name);
}

// The callback returns false to stop. With stopAfter at 2 it adds the second name and then stops;
// the default -1 never equals a list size, so the listing runs to its end. complete is false after
// a stop and also when the enumeration fails.
QStringList iconGroups(HMODULE module, int stopAfter = -1, bool* complete = nullptr)
{
    QStringList names;
    const bool done = EnumResourceNamesEx(
        module, RT_GROUP_ICON(),
        [&](HMODULE, LPCWSTR, LPCWSTR name) {
            names << enumName(name);
            return names.size() != stopAfter;
        },
        0, LANG_NEUTRAL);
    if (complete)
        *complete = done;
    return names;
}

// Gives a null image when the icon is not known, so the size and colour checks fail instead of
// reading unset data.
QImage iconImage(HICON icon)
{
    IconInfo info;
    return GetIconInfo(icon, &info) ? info.color : QImage();
}

} // namespace

class TestResource : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }
    // Finds leaks: each loaded icon needs its DestroyIcon and each module its FreeLibrary before
    // the test returns.
    void cleanup()
    {
        QCOMPARE(sim::liveIconCount(), 0);
        QCOMPARE(sim::loadedModuleCount(), 0);
        m_dir.reset();
    }

    void moduleResources()
    {
        sim::SimModule spec;
        // Declared out of order on purpose, 7 before 2 and zeta before Alpha, so the expected
        // listing can only come from sorting.
        spec.iconGroups = {{QString(), 7, {{16, Qt::red}, {48, Qt::green}}},
                           {QStringLiteral("zeta"), 0, {{32, Qt::blue}}},
                           {QString(), 2, {{32, Qt::yellow}}},
                           {QStringLiteral("Alpha"), 0, {{32, Qt::cyan}}}};
        spec.strings = {{101, QStringLiteral("Media Player")}};
        sim::writeModule(QStringLiteral("C:\\App\\app.exe"), spec);

        const HMODULE module = LoadLibraryEx(QStringLiteral("C:\\App\\app.exe"), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        QVERIFY(module);
        // Names first in upper-case order, then ids rising.
        bool complete = false;
        QCOMPARE(iconGroups(module, -1, &complete), QStringList({"ALPHA", "ZETA", "#2", "#7"}));
        QVERIFY(complete);
        QCOMPARE(iconGroups(module, 2, &complete), QStringList({"ALPHA", "ZETA"}));
        QVERIFY(!complete);
        QCOMPARE(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);

        QString text;
        // The result is the length in characters without a terminator: "Media Player" has 12.
        QCOMPARE(LoadString(module, 101, &text, 0), 12);
        QCOMPARE(text, QStringLiteral("Media Player"));
        QCOMPARE(LoadString(module, 102, &text, 0), 0);
        QCOMPARE(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

        // The closest image scaled to the size; 0 keeps the image's own size.
        struct Case { LPCWSTR name; int size; QColor color; int width; };
        // Has to live as long as the loop, since the case holds only a pointer to its text. Its
        // lower case also shows that names match in any letter case.
        const std::u16string alpha = u"alpha";
        // Group 7 has a red 16 and a green 48 image. Size 24 expects the green one scaled down,
        // although 16 is nearer in number; 12 expects the red one. Size 0 gives red at its own
        // width of 16, and Alpha's only image, 32 wide, is scaled to 20.
        for (const Case& c : {Case{MAKEINTRESOURCE(7), 24, Qt::green, 24}, Case{MAKEINTRESOURCE(7), 12, Qt::red, 12},
                              Case{MAKEINTRESOURCE(7), 0, Qt::red, 16}, Case{alpha.c_str(), 20, Qt::cyan, 20}}) {
            const HICON icon = LoadImage(module, c.name, IMAGE_ICON, c.size, c.size, LR_DEFAULTCOLOR);
            QVERIFY(icon);
            const QImage image = iconImage(icon);
            QCOMPARE(image.width(), c.width);
            // The centre is sampled because it lies away from edges that scaling could blend.
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), c.color);
            QVERIFY(DestroyIcon(icon));
        }
        QVERIFY(!LoadImage(module, MAKEINTRESOURCE(8), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
        QCOMPARE(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
        QVERIFY(!LoadImage(module, MAKEINTRESOURCE(7), IMAGE_ICON, -1, -1, LR_DEFAULTCOLOR));
        QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
        QVERIFY(!DestroyIcon(0x1234));
        QVERIFY(FreeLibrary(module));
        // The first call already released the module, so the handle is no longer accepted.
        QVERIFY(!FreeLibrary(module));
    }

    void loadFailures()
    {
        sim::writeModule(QStringLiteral("C:\\App\\empty.dll"), {});
        // The file exists but is not a module, which separates ERROR_BAD_EXE_FORMAT from the error
        // for a missing file.
        QFile text(sim::diskPath(QStringLiteral("C:\\App\\readme.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("hello");
        text.close();

        QCOMPARE(LoadLibraryEx(QStringLiteral("C:\\App\\missing.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE), HMODULE(0));
        QCOMPARE(GetLastError(), ERROR_MOD_NOT_FOUND);
        QCOMPARE(LoadLibraryEx(QStringLiteral("C:\\App\\readme.txt"), nullptr, LOAD_LIBRARY_AS_DATAFILE), HMODULE(0));
        QCOMPARE(GetLastError(), ERROR_BAD_EXE_FORMAT);
        QCOMPARE(LoadLibraryEx(QStringLiteral("\\\\server\\share\\x.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE), HMODULE(0));
        QCOMPARE(GetLastError(), ERROR_BAD_NETPATH);

        const HMODULE empty = LoadLibraryEx(QStringLiteral("C:\\App\\empty.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Starts as true so that the check below proves the enumeration itself reported failure. A
        // module without icon groups loads normally; only listing them fails.
        bool complete = true;
        QVERIFY(iconGroups(empty, -1, &complete).isEmpty());
        QVERIFY(!complete);
        QCOMPARE(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
        FreeLibrary(empty);
    }

    void systemModuleHasDistinctIcons()
    {
        // A bare name is found in the system directory.
        const HMODULE shell32 = LoadLibraryEx(QStringLiteral("shell32.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        QVERIFY(shell32);
        const QStringList groups = iconGroups(shell32);
        QVERIFY(groups.size() >= 14);
        QSet<QRgb> colors;
        for (int i = 0; i < groups.size(); ++i) {
            // Turns a listed name such as "#12" back into the id 12, which works because this
            // module's groups are listed by id.
            const HICON icon = LoadImage(shell32, MAKEINTRESOURCE(groups.at(i).mid(1).toUShort()), IMAGE_ICON, 16, 16,
                                         LR_DEFAULTCOLOR);
            QCOMPARE(iconImage(icon).pixelColor(8, 8), sim::systemIconColor(i));
            colors.insert(iconImage(icon).pixel(8, 8));
            DestroyIcon(icon);
        }
        // The set drops duplicates, so equal counts mean that no two groups share a colour.
        QCOMPARE(colors.size(), groups.size());
        QString name;
        QVERIFY(LoadString(shell32, sim::kAccessoriesNameId, &name, 0) > 0);
        FreeLibrary(shell32);
    }

    void iconFiles()
    {
        const QString file = sim::diskPath(QStringLiteral("C:\\Icons\\app.ico"));
        // The image writer does not create missing folders.
        QDir().mkpath(QFileInfo(file).path());
        QImage large(48, 48, QImage::Format_ARGB32);
        large.fill(Qt::blue);
        {
            // The inner block destroys the writer, which closes the file before it is loaded
            // below.
            QImageWriter writer(file, "ico");
            QVERIFY(writer.write(large));
        }
        // The file was written as app.ico, so this also checks that paths are found in any letter
        // case.
        const std::u16string path = QStringLiteral("C:\\Icons\\APP.ICO").toStdU16String();
        // With LR_LOADFROMFILE the name is a path and no module is needed. The 48-pixel image is
        // scaled to the 24 asked for.
        const HICON icon = LoadImage(0, path.c_str(), IMAGE_ICON, 24, 24, LR_LOADFROMFILE);
        QVERIFY(icon);
        QCOMPARE(iconImage(icon).size(), QSize(24, 24));
        QCOMPARE(iconImage(icon).pixelColor(12, 12), QColor(Qt::blue));
        DestroyIcon(icon);
        const std::u16string missing = u"C:\\Icons\\none.ico";
        QVERIFY(!LoadImage(0, missing.c_str(), IMAGE_ICON, 24, 24, LR_LOADFROMFILE));
        QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
};

QTEST_MAIN(TestResource)
#include "tst_winapi_resource.moc"

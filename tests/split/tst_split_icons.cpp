#include "application/qmltypes.h"
#include "split/winappiconprovider.h"
#include "split/winappscanner.h"
#include "testenv.h"
#include "waituntil.h"
#include "win/winresourcemodule.h"
#include "winapi/sim/control.h"

#include <QImageWriter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>
#include <thread>

using namespace winapi;

namespace {

const QString kEditor = QStringLiteral("C:\\Program Files\\Editor\\editor.exe");
const QString kBare = QStringLiteral("C:\\Program Files\\Editor\\bare.exe");
const QString kIco = QStringLiteral("C:\\Icons\\app.ico");

QString linkPath(const QString& name) { return sim::commonProgramsFolder() + QLatin1Char('/') + name; }

QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Counts the messages that start with a text, passing every message on.
class MessageCounter
{
public:
    // Qt takes a plain function pointer as message handler, so the prefix, count and previous
    // handler have to be static. Two counters alive at once would overwrite each other's state, so
    // use one at a time.
    explicit MessageCounter(const QString& prefix)
    {
        s_prefix = prefix;
        s_count = 0;
        s_previous = qInstallMessageHandler(handler);
    }
    ~MessageCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(s_prefix))
            ++s_count;
        s_previous(type, context, message);
    }
    static inline QString s_prefix;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

void writeFixture()
{
    // Positions count from 0 while the groups carry the ids 1, 2 and 7: position 1 is the green
    // group with id 2, and id 7 is the blue group at position 2. The gap in the ids exposes a
    // mix-up of position and id.
    sim::writeModule(kEditor, {{{QString(), 1, {{16, Qt::red}, {48, Qt::red}}},
                                {QString(), 2, {{32, Qt::green}}},
                                {QString(), 7, {{32, Qt::blue}}}},
                               {}});
    sim::writeModule(kBare, {});
    QImage ico(48, 48, QImage::Format_ARGB32);
    ico.fill(Qt::yellow);
    QDir().mkpath(QFileInfo(sim::diskPath(kIco)).path());
    QImageWriter(sim::diskPath(kIco), "ico").write(ico);

    sim::writeShellLink(linkPath("Ico.lnk"), {kEditor, false, QString(), kIco, 0});
    sim::writeShellLink(linkPath("Plain.lnk"), {kEditor});
    sim::writeShellLink(linkPath("Position.lnk"), {kEditor, false, QString(), kEditor, 1});
    // A negative index names a resource id and not a position, so -7 is the blue group 7. The -99
    // below matches no group.
    sim::writeShellLink(linkPath("Id.lnk"), {kEditor, false, QString(), kEditor, -7});
    sim::writeShellLink(linkPath("Unknown id.lnk"), {kEditor, false, QString(), kEditor, -99});
    sim::writeShellLink(linkPath("System.lnk"), {kEditor, false, QString(), "%SystemRoot%\\system32\\shell32.dll", 3});
    sim::writeShellLink(linkPath("Item.lnk"), {QString(), true});
    sim::writeShellLink(linkPath("Remote.lnk"), {"\\\\fileserver\\apps\\tool.exe"});
    sim::writeShellLink(linkPath("Tools & More/My App 100% #1.lnk"), {kEditor, false, QString(), kEditor, -7});
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
    std::unique_ptr<zvtest::TestWorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
        writeFixture();
    }
    // Runs once the test's local objects are destroyed, so a count above zero means something was
    // not released.
    void cleanup()
    {
        QCOMPARE(sim::liveIconCount(), 0);
        QCOMPARE(sim::loadedModuleCount(), 0);
        QCOMPARE(sim::comObjectCount(), 0);
        m_dir.reset();
    }

    void icons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QSize>("size");
        // Expected wherever the path yields no icon: a file without icons, a link without a target
        // file, or a remote target.
        const QColor fallback = sim::systemIconColor(0);
        QTest::newRow("link to an icon file") << "link:Ico.lnk" << QSize(24, 24) << QColor(Qt::yellow) << QSize(24, 24);
        QTest::newRow("link without icon location") << "link:Plain.lnk" << QSize(48, 48) << QColor(Qt::red) << QSize(48, 48);
        QTest::newRow("icon by position") << "link:Position.lnk" << QSize(32, 32) << QColor(Qt::green) << QSize(32, 32);
        QTest::newRow("icon by resource id") << "link:Id.lnk" << QSize(32, 32) << QColor(Qt::blue) << QSize(32, 32);
        // An id the module does not have gives its first group, red, and not the system fallback.
        QTest::newRow("unknown resource id") << "link:Unknown id.lnk" << QSize(32, 32) << QColor(Qt::red) << QSize(32, 32);
        QTest::newRow("system module icon") << "link:System.lnk" << QSize(16, 16) << sim::systemIconColor(3) << QSize(16, 16);
        QTest::newRow("executable") << kEditor << QSize(16, 16) << QColor(Qt::red) << QSize(16, 16);
        QTest::newRow("executable without icons") << kBare << QSize(16, 16) << fallback << QSize(16, 16);
        QTest::newRow("web host") << webHostPath() << QSize(32, 32) << sim::systemIconColor(13) << QSize(32, 32);
        QTest::newRow("shell item") << "link:Item.lnk" << QSize(32, 32) << fallback << QSize(32, 32);
        QTest::newRow("remote target") << "link:Remote.lnk" << QSize(32, 32) << fallback << QSize(32, 32);
        QTest::newRow("remote path") << "\\\\fileserver\\apps\\tool.exe" << QSize(32, 32) << fallback << QSize(32, 32);
        // Without a valid size the result is 32 x 32. In the next row the missing height follows
        // the width, so 20 x 0 becomes 20 x 20.
        QTest::newRow("no size asked") << kEditor << QSize(-1, -1) << QColor(Qt::red) << QSize(32, 32);
        QTest::newRow("width only") << kBare << QSize(20, 0) << fallback << QSize(20, 20);
    }
    void icons()
    {
        QFETCH(QString, path);
        // Links live in the test's own machine folder, known only once the test runs.
        if (path.startsWith(QLatin1String("link:")))
            path = linkPath(path.mid(5));
        QFETCH(QSize, requested);
        QFETCH(QColor, color);
        QFETCH(QSize, size);
        // Two rows use this path. QtTest fails a row whose announced message does not come, so the
        // warning is required here and not merely silenced.
        if (path == kBare)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't get app icon for \".*bare.exe\""));
        WinAppIconProvider provider;
        QSize reported;
        const QPixmap pixmap = provider.requestPixmap(path, &reported, requested);
        QCOMPARE(pixmap.size(), size);
        QCOMPARE(centre(pixmap), color);
        // The fallback colour alone would not show that the network was left alone, so the log is
        // searched for loads naming the remote host.
        QVERIFY(sim::callLog().filter(QRegularExpression("^(LoadLibraryEx|LoadImage|IPersistFile::Load).*fileserver")).isEmpty());
    }

    // The first two requests each load the default icon, at 16 and at 48 pixels. Repeating 48
    // leaves the count at 2: an icon is reused for its own size but not for another.
    void defaultIconFollowsTheSize()
    {
        WinAppIconProvider provider;
        MessageCounter loads(QStringLiteral("Load default icon with size"));
        QCOMPARE(provider.requestPixmap(linkPath("Item.lnk"), nullptr, QSize(16, 16)).size(), QSize(16, 16));
        QCOMPARE(provider.requestPixmap(linkPath("Item.lnk"), nullptr, QSize(48, 48)).size(), QSize(48, 48));
        QCOMPARE(loads.count(), 2);
        QCOMPARE(provider.requestPixmap(linkPath("Item.lnk"), nullptr, QSize(48, 48)).size(), QSize(48, 48));
        QCOMPARE(loads.count(), 2);
    }

    // The pair holds the module's first group and the group at the asked position. Position 0
    // makes both id 1 and position 2 gives id 7; position 13 is past the three groups, so the
    // second name is empty.
    void iconGroupPositions()
    {
        const WinResourceModule module(QStringLiteral("C:\\Program Files\\Editor\\editor.exe"));
        QCOMPARE(module.iconGroupNames(0, "editor").first, WinResourceName(1));
        QCOMPARE(module.iconGroupNames(0, "editor").second, WinResourceName(1));
        QCOMPARE(module.iconGroupNames(2, "editor").second, WinResourceName(7));
        const auto beyond = module.iconGroupNames(13, "editor");
        QCOMPARE(beyond.first, WinResourceName(1));
        QVERIFY(beyond.second.isEmpty());
    }

    void linkIconOffTheGuiThread()
    {
        WinAppIconProvider provider;
        QColor color;
        std::thread([&] { color = centre(provider.requestPixmap(linkPath("Id.lnk"), nullptr, QSize(32, 32))); }).join();
        QCOMPARE(color, QColor(Qt::blue));
        QCOMPARE(sim::comApartment(), int(COINIT_APARTMENTTHREADED));
    }

    void qmlImageLoadsAnEncodedPath()
    {
        QQuickView view;
        registerImageProviders(view.engine());
        view.rootContext()->setContextProperty("iconPath", linkPath("Tools & More/My App 100% #1.lnk"));
        view.setColor(Qt::black);
        QByteArray qml = "import QtQuick 2.15\n"
                         "Image { width: 40; height: 40; asynchronous: true; sourceSize: Qt.size(40, 40);\n"
                         "        source: 'image://appicon/' + encodeURIComponent(iconPath) }\n";
        const QString file = QDir::current().filePath("icon.qml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(qml);
        f.close();
        view.setSource(QUrl::fromLocalFile(file));
        QVERIFY(view.rootObject());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(zvtest::waitUntil([&] { return view.rootObject()->property("status").toInt() == 1; }, 10000));
        QVERIFY(zvtest::waitUntil([&] { return view.grabWindow().pixelColor(20, 20) == QColor(Qt::blue); }, 20000));
    }
};

QTEST_MAIN(TestIcons)
#include "tst_split_icons.moc"

// Pictures with ready-made mipmaps: the size they are rasterised or decoded at, and that a mipmapped Image drawn
// from them shows the picture (a texture whose levels were not uploaded draws nothing).
#include "application/qmltypes.h"
#include "shell/mipmapimageprovider.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

// A static initialiser runs before main(), so the attribute is set before QTEST_MAIN builds the
// application object, which is when Qt reads it. With scaling on, the grabbed image could be
// larger than 200 x 200 and the pixel positions sampled below would miss their targets.
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

class TestShellPictures : public QObject
{
    Q_OBJECT

private slots:
    void rasterisedSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // The logo is square (120 x 120).
        QTest::newRow("own size") << "images/ui/logo.svg" << QSize() << QSize(120, 120);
        QTest::newRow("square") << "images/ui/logo.svg" << QSize(144, 144) << QSize(144, 144);
        // The requested size is a box to fit into: a square picture in 144 x 60 is limited by the
        // smaller side and becomes 60 x 60.
        QTest::newRow("aspect kept") << "images/ui/logo.svg" << QSize(144, 60) << QSize(60, 60);
        // A zero side sets no limit, so the other side alone decides: 30 x 0 gives 30 x 30.
        QTest::newRow("width only") << "images/ui/logo.svg" << QSize(30, 0) << QSize(30, 30);
        QTest::newRow("height only") << "images/ui/logo.svg" << QSize(0, 50) << QSize(50, 50);
        QTest::newRow("leading slash") << "/images/ui/logo.svg" << QSize(10, 10) << QSize(10, 10);
        QTest::newRow("missing") << "images/ui/none.svg" << QSize(10, 10) << QSize();
        // Raster pictures are decoded at the requested size (this one is 512 x 512).
        QTest::newRow("raster own size") << "images/ui/ic_connecting.png" << QSize() << QSize(512, 512);
        QTest::newRow("raster aspect kept") << "images/ui/ic_connecting.png" << QSize(100, 40) << QSize(40, 40);
        QTest::newRow("raster missing") << "images/ui/none.png" << QSize(10, 10) << QSize();
    }
    void rasterisedSize()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        MipmapImageProvider provider;
        QSize size;
        // The caller owns the returned factory, hence the delete at the end. An invalid expected
        // size stands for a picture that does not exist, for which the factory must be null and
        // the reported size empty.
        QQuickTextureFactory* factory = provider.requestTexture(id, &size, requested);
        QCOMPARE(factory != nullptr, expected.isValid());
        if (expected.isValid())
            QCOMPARE(size, expected);
        else
            QVERIFY(size.isEmpty());
        if (factory) {
            QCOMPARE(factory->textureSize(), expected);
            QCOMPARE(factory->image().size(), expected);
        }
        delete factory;
    }

    void mipmappedImageShowsThePicture()
    {
        QQmlApplicationEngine engine;
        registerImageProviders(&engine);
        engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                        "Window { width: 200; height: 200; visible: true; color: \"white\"\n"
                        "  Image { anchors.centerIn: parent; width: 144; height: 144; smooth: true; mipmap: true\n"
                        "    sourceSize: Qt.size(144, 144); source: \"image://mipmapped/images/ui/logo.svg\" } }\n");
        // QML that fails to load leaves no root object, so this also catches an error in the text
        // above.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The shield's blue fills the middle of the logo, left of its white stroke.
        QImage shot;
        // The comma expression grabs a new frame at each poll, until the picture has been drawn.
        // The 144-pixel image is centred in 200 pixels and so starts at 28: window pixel (75, 100)
        // is picture pixel (47, 72).
        QTRY_VERIFY((shot = window->grabWindow(), shot.pixelColor(75, 100) != QColor(Qt::white)));
        const QColor blue = shot.pixelColor(75, 100);
        // Each channel may be off by up to 23, which leaves room for smoothing: red 0x1C is 28, so
        // 5 to 51 passes.
        QVERIFY2(qAbs(blue.red() - 0x1C) < 24 && qAbs(blue.green() - 0x98) < 24 && qAbs(blue.blue() - 0xD7) < 24,
                 qPrintable(blue.name()));
        QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::white));
    }
};

QTEST_MAIN(TestShellPictures)
#include "tst_shell_pictures.moc"

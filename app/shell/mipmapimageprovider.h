#pragma once
#include <QQuickImageProvider>

// "image://mipmapped/<resource path>": an SVG or raster picture from the resources, at the requested size,
// with its mipmap levels made on the CPU. Generating them on the GPU costs the software rasteriser
// more than a tenth of a second for its first texture, which would delay the window's first frame.
class MipmapImageProvider : public QQuickImageProvider
{
public:
    MipmapImageProvider();

    QQuickTextureFactory* requestTexture(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The picture at the requested size (its own size for a dimension left open), aspect kept.
    static QImage render(const QString& id, const QSize& requestedSize);
};

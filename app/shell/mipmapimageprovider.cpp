/*
 * Loads an SVG or raster picture from the Qt resources at a requested size and serves it as an
 * OpenGL texture with mipmap levels computed on the CPU. requestTexture renders the picture and
 * wraps it in a factory, and the scene graph later asks that factory for a texture. The texture
 * computes its levels on construction but uploads them at its first bind, when a context must be
 * current. Under another graphics API the factory lets the window make a texture from the plain
 * image.
 */
#include "shell/mipmapimageprovider.h"

#include <QImageReader>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSvgRenderer>

#include <vector>

namespace {

// The whole mipmap chain, premultiplied RGBA as GL wants it, down to 1 x 1.
std::vector<QImage> mipmapChain(const QImage& image)
{
    // Each level is scaled from the one before, not from the full image, and halves with rounding
    // down as OpenGL expects: 20 x 6 gives 10 x 3, 5 x 1, 2 x 1 and 1 x 1. The clamp to 1 keeps
    // the shorter side alive until the longer one gets there too.
    std::vector<QImage> levels;
    QImage level = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (;;) {
        levels.push_back(level.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        if (level.width() == 1 && level.height() == 1)
            return levels;
        level = level.scaled(qMax(1, level.width() / 2), qMax(1, level.height() / 2), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
}

class MipmappedTexture : public QSGTexture
{
public:
    explicit MipmappedTexture(const QImage& image) : m_levels(mipmapChain(image)), m_size(image.size()) {}
    ~MipmappedTexture() override
    {
        // An id of 0 means that bind never ran and there is nothing to delete. Without a current
        // context no GL call can be made.
        if (m_id && QOpenGLContext::currentContext())
            QOpenGLContext::currentContext()->functions()->glDeleteTextures(1, &m_id);
    }

    // 0 until the first bind has created the texture.
    int textureId() const override { return int(m_id); }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return true; }
    bool hasMipmaps() const override { return true; }

    // Needs a current OpenGL context. The first call creates and uploads the texture, later ones
    // just bind it.
    void bind() override
    {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        if (m_id) {
            gl->glBindTexture(GL_TEXTURE_2D, m_id);
            updateBindOptions(false);
            return;
        }
        gl->glGenTextures(1, &m_id);
        gl->glBindTexture(GL_TEXTURE_2D, m_id);
        // RGBA rows take 4 bytes a pixel, so a row of 3 pixels is 12 bytes and QImage adds no
        // padding. Alignment 4 matches that; a larger value left by other code would make GL skip
        // bytes after such rows.
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (size_t level = 0; level < m_levels.size(); ++level) {
            const QImage& image = m_levels[level];
            gl->glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, image.width(), image.height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, image.constBits());
        }
        // The driver holds its own copy now.
        m_levels.clear();
        m_levels.shrink_to_fit();
        // A new texture still has GL's default filter and wrap settings, so they are all set here,
        // not just those that changed.
        updateBindOptions(true);
    }

private:
    std::vector<QImage> m_levels;
    // Kept apart from the levels because bind discards those after the upload.
    QSize m_size;
    GLuint m_id = 0;
};

class MipmappedTextureFactory : public QQuickTextureFactory
{
public:
    explicit MipmappedTextureFactory(const QImage& image) : m_image(image) {}

    QSGTexture* createTexture(QQuickWindow* window) const override
    {
        // Only OpenGL takes our levels; any other scene graph makes its own texture.
        if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL
                || !QOpenGLContext::currentContext())
            return window->createTextureFromImage(m_image);
        return new MipmappedTexture(m_image);
    }
    QSize textureSize() const override { return m_image.size(); }
    // A full chain adds 1/4, 1/16 and so on, about a third in all: 64 x 64 pixels are 16384 bytes
    // and count as 21845.
    int textureByteCount() const override { return int(m_image.sizeInBytes() * 4 / 3); }
    QImage image() const override { return m_image; }

private:
    // Kept for the factory's whole life, since each createTexture call starts from it.
    QImage m_image;
};

} // namespace

// The Texture type makes the QML engine call requestTexture instead of requestImage.
MipmapImageProvider::MipmapImageProvider() : QQuickImageProvider(QQuickImageProvider::Texture) {}

QImage MipmapImageProvider::render(const QString& id, const QSize& requestedSize)
{
    // Both "icons/a.svg" and "/icons/a.svg" become ":/icons/a.svg".
    const QString path = QLatin1Char(':') + (id.startsWith(QLatin1Char('/')) ? id : QLatin1Char('/') + id);
    QSvgRenderer svg;
    QImageReader raster;
    QSize size;
    const bool vector = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (vector) {
        if (!svg.load(path))
            return {};
        size = svg.defaultSize();
    } else {
        raster.setFileName(path);
        size = raster.size();
    }
    // With both sides given, the picture fits inside them: 40 x 20 in 50 x 50 gives 50 x 25. With
    // one side given, the other is passed as 0 and expanding lets the given side decide: width 100
    // gives 100 x 50.
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        size.scale(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        size.scale(requestedSize.width(), 0, Qt::KeepAspectRatioByExpanding);
    else if (requestedSize.height() > 0)
        size.scale(0, requestedSize.height(), Qt::KeepAspectRatioByExpanding);
    // Rounding can also end here: 1000 x 1 fitted into 100 x 100 becomes 100 x 0.
    if (size.isEmpty())
        return {};
    if (!vector) {
        raster.setScaledSize(size);
        return raster.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would show wherever the SVG paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

QQuickTextureFactory* MipmapImageProvider::requestTexture(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QImage image = render(id, requestedSize);
    if (size)
        *size = image.size();
    // A failed render yields no factory, so mipmapChain gets an image of at least one pixel, which
    // its halving down to 1 x 1 relies on.
    return image.isNull() ? nullptr : new MipmappedTextureFactory(image);
}

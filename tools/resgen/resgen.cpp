// Build-time helper for the resources: scales the flag set to the size the
// pages draw and renders the few pictures the pages ask for as PNG from our SVGs.
//   resgen flags <source dir> <output dir> <width> <height>
//   resgen svg <input.svg> <output.png> <width> <height>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

static int scaleFlags(const QString& src, const QString& out, int w, int h)
{
    QDir().mkpath(out);
    const QStringList files = QDir(src).entryList({"*.png"}, QDir::Files, QDir::Name);
    int written = 0;
    for (const QString& name : files) {
        if (name.startsWith('_'))  // regional and generic flags, not country codes
            continue;
        QImage img(QDir(src).filePath(name));
        if (img.isNull()) {
            std::fprintf(stderr, "resgen: cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QImage scaled = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The server list and the address lookup give the code in either case;
        // the resource system is case-sensitive, so both spellings exist.
        const QString base = QFileInfo(name).completeBaseName();
        for (const QString& code : {base.toLower(), base.toUpper()}) {
            if (!scaled.save(QDir(out).filePath(code + ".png"))) {
                std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(code));
                return 1;
            }
        }
        ++written;
    }
    return written > 0 ? 0 : 1;
}

static int renderSvg(const QString& in, const QString& out, int w, int h)
{
    QSvgRenderer renderer(in);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "resgen: invalid svg %s\n", qPrintable(in));
        return 1;
    }
    if (w <= 0 || h <= 0) {  // the picture's own size
        w = renderer.defaultSize().width();
        h = renderer.defaultSize().height();
    }
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    QDir().mkpath(QFileInfo(out).absolutePath());
    return img.save(out) ? 0 : 1;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: resgen flags|svg <in> <out> <width> <height>\n");
        return 2;
    }
    const int w = args[4].toInt();
    const int h = args[5].toInt();
    if (args[1] == "flags")
        return scaleFlags(args[2], args[3], w, h);
    if (args[1] == "svg")
        return renderSvg(args[2], args[3], w, h);
    return 2;
}

// Build-time helper for the resources: scales the flag set to the size the
// pages draw, renders the few pictures the pages ask for as PNG from our SVGs, and
// writes the country names file of one language.
//   resgen flags <source dir> <output dir> <width> <height>
//   resgen svg <input.svg> <output.png> <width> <height>
//   resgen countries <iso_3166-1.json> <iso_3166-1.mo> <countries.json>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <cstring>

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

// A gettext catalogue (.mo): original text -> translation.
static QHash<QString, QString> readMo(const QString& path)
{
    QHash<QString, QString> map;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return map;
    const QByteArray data = file.readAll();
    auto word = [&data](qint64 at, bool swap) -> quint32 {
        if (at < 0 || at + 4 > data.size())
            return 0;
        quint32 v;
        std::memcpy(&v, data.constData() + at, 4);
        return swap ? qbswap(v) : v;
    };
    const quint32 magic = word(0, false);
    const bool swap = magic == 0xde120495u;
    if (!swap && magic != 0x950412deu)
        return map;
    const quint32 count = word(8, swap), originals = word(12, swap), translations = word(16, swap);
    auto text = [&](quint32 table, quint32 i) {
        const quint32 length = word(qint64(table) + 8 * i, swap), offset = word(qint64(table) + 8 * i + 4, swap);
        if (qint64(offset) + length > data.size())
            return QString();
        return QString::fromUtf8(data.constData() + offset, int(length));
    };
    for (quint32 i = 0; i < count; ++i)
        map.insert(text(originals, i), text(translations, i));
    return map;
}

// The country names file of one language from the iso-codes list and its catalogue: the short
// name where the list has one ("Iran" rather than "Iran, Islamic Republic of").
static int writeCountries(const QString& isoJson, const QString& mo, const QString& out)
{
    QFile in(isoJson);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "resgen: cannot read %s\n", qPrintable(isoJson));
        return 1;
    }
    const QJsonArray list = QJsonDocument::fromJson(in.readAll()).object().value("3166-1").toArray();
    const QHash<QString, QString> names = readMo(mo);
    if (list.isEmpty() || names.isEmpty()) {
        std::fprintf(stderr, "resgen: no countries in %s or %s\n", qPrintable(isoJson), qPrintable(mo));
        return 1;
    }
    QJsonArray countries;
    for (const QJsonValue& v : list) {
        const QJsonObject c = v.toObject();
        QString name;
        for (const char* key : {"common_name", "name"}) {
            const QString english = c.value(key).toString();
            const QString translated = names.value(english);
            if (!english.isEmpty() && !translated.isEmpty()) {
                name = translated;
                break;
            }
        }
        if (name.isEmpty())
            name = c.value("name").toString();
        countries.append(QJsonObject{{"id", c.value("numeric").toString().toInt()},
                                     {"alpha2", c.value("alpha_2").toString().toLower()},
                                     {"alpha3", c.value("alpha_3").toString().toLower()},
                                     {"name", name}});
    }
    QDir().mkpath(QFileInfo(out).absolutePath());
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QJsonDocument(countries).toJson(QJsonDocument::Indented));
    return file.commit() ? 0 : 1;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "countries")
        return writeCountries(args[2], args[3], args[4]);
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: resgen flags|svg <in> <out> <width> <height> | countries <json> <mo> <out>\n");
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

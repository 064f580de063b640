#include "backend/answerparsers.h"

#include <cstring>

#include <QDebug>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

// A whole JSON number within the 32-bit range, else 0.
int wholeInt(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // The range is tested before the cast, because converting an out-of-range double to int is
    // undefined. So 30.0 gives 30, while 2.5 and 3000000000 both give 0.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// Seconds since 1970 given as text, shown at UTC+2; null for 0 or anything that is not a number.
QDateTime backendDateTime(const QJsonValue& value)
{
    bool ok = false;
    // Only JSON text is read: a JSON number gives an empty string here, the conversion fails and
    // the date stays null.
    const int secs = value.toString().toInt(&ok);
    if (!ok || secs == 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(qint64(quint32(secs)), Qt::OffsetFromUTC, 7200);
}

// Positions start at 1 and count nodes of every kind, not just elements. A position out of range
// gives a null node, which has no children and empty text, so calls can be chained without checks
// in between.
QDomNode child(const QDomNode& node, int position)
{
    const QDomNodeList children = node.childNodes();
    return position >= 1 && position <= children.count() ? children.at(position - 1) : QDomNode();
}

int number(const QString& text)
{
    return text.toInt(nullptr, 10);  // 0 for text that is not a number
}

// Parts are trimmed before the emptiness test, so "a; ;b;" gives just "a" and "b".
QList<QByteArray> nonEmptyParts(const QByteArray& body, char separator)
{
    QList<QByteArray> parts;
    for (const QByteArray& part : body.split(separator)) {
        const QByteArray trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts;
}

} // namespace

QString xmlShapeError(const QByteArray& body, qint64 maxSize)
{
    if (body.size() > maxSize)
        return QStringLiteral("document larger than %1 bytes").arg(maxSize);
    // A plain scan of the markup: a second full XML parse before the DOM one would cost about a
    // third of the catalogue's parse. Raw '<' cannot stand in text or attribute values, so every
    // '<' opens markup; comments, CDATA and processing instructions are skipped whole.
    const char* p = body.constData();
    const char* const end = p + body.size();
    const auto find = [&](const char* from, char c) {
        const void* at = memchr(from, c, size_t(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const auto skipPast = [&](const char* from, const char* terminator) {
        const size_t length = qstrlen(terminator);
        for (const char* at = find(from, terminator[0]); at < end; at = find(at + 1, terminator[0])) {
            if (size_t(end - at) >= length && memcmp(at, terminator, length) == 0)
                return at + length;
        }
        return end;
    };
    const auto startsWith = [&](const char* at, const char* text) {
        const size_t length = qstrlen(text);
        return size_t(end - at) >= length && memcmp(at, text, length) == 0;
    };
    int depth = 0;
    while ((p = find(p, '<')) < end) {
        ++p;
        if (startsWith(p, "!--")) {
            p = skipPast(p + 3, "-->");
        } else if (startsWith(p, "![CDATA[")) {
            p = skipPast(p + 8, "]]>");
        } else if (p < end && *p == '?') {
            p = skipPast(p + 1, "?>");
        } else if (p < end && *p == '!') {
            // Neither format has a document type, and its entities could nest elements unseen here.
            return QStringLiteral("document type declarations are not accepted");
        } else if (p < end && *p == '/') {
            --depth;
            p = find(p, '>');
        } else {
            // The tag ends at the first '>' outside quotes; most tags have no quotes at all.
            const char* q = find(p, '>');
            if (memchr(p, '"', size_t(q - p)) || memchr(p, '\'', size_t(q - p))) {
                char quote = 0;
                for (q = p; q < end; ++q) {
                    if (quote) {
                        if (*q == quote)
                            quote = 0;
                    } else if (*q == '"' || *q == '\'') {
                        quote = *q;
                    } else if (*q == '>') {
                        break;
                    }
                }
            }
            if (q == end)
                break; // cut off: the DOM parser reports it
            // An empty element is a level too, only one that closes at once.
            if (depth + 1 > maxXmlDepth)
                return QStringLiteral("elements nested deeper than %1 levels").arg(maxXmlDepth);
            if (q[-1] != '/')
                ++depth;
            p = q + 1;
        }
    }
    return QString();
}

// Reads the root's first two children as groups of offers and returns them as one list, first
// group first. Fields are found by position and not by tag name, so a change in their order
// changes what is read; a missing field stays 0 or empty.
QList<Tariff> parseTariffs(const QByteArray& body)
{
    QList<Tariff> result;
    const QString shape = xmlShapeError(body);
    if (!shape.isEmpty()) {
        qWarning() << "Tariffs not read:" << shape;
        return result;
    }
    QDomDocument document;
    if (!document.setContent(body))
        return result;
    const QDomElement root = document.documentElement();
    const QDomNode first = child(root, 1);
    // A first group without children ends the read with an empty list, whatever the second holds.
    if (!first.hasChildNodes())
        return result;
    // A missing second group is a null node with no children, so its loop simply does not run.
    for (const QDomNode& group : {first, child(root, 2)}) {
        const QDomNodeList tariffs = group.childNodes();
        for (int i = 0; i < tariffs.count(); ++i) {
            const QDomNode node = tariffs.at(i);
            if (!node.isElement())
                continue;
            Tariff tariff;
            tariff.days = number(child(node, 1).toElement().text());
            const QDomNode prices = child(node, 2);
            for (int p = 0; p < 3; ++p)
                tariff.prices[p] = number(child(prices, p + 1).toElement().text());
            tariff.title = child(node, 3).toElement().text();
            // The text is taken from the first node inside the field, one level deeper than the
            // title; if that node is not an element the result is empty.
            tariff.desc = child(node, 5).firstChild().toElement().text();
            tariff.banner = child(node, 8).firstChild().toElement().text();
            result << tariff;
        }
    }
    return result;
}

// Gives one entry for each array element, in the same order. An element that is not an object
// reads as an empty one and still adds an entry with default values.
QList<UserCode> parseUserCodes(const QByteArray& body)
{
    QList<UserCode> result;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return result;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        UserCode code;
        code.code = object.value(QStringLiteral("code")).toString();
        code.days = wholeInt(object.value(QStringLiteral("days")));
        code.generated = backendDateTime(object.value(QStringLiteral("generated")));
        code.activated = backendDateTime(object.value(QStringLiteral("activated")));
        result << code;
    }
    return result;
}

CodeCheckAnswer parseCodeCheck(const QByteArray& body)
{
    CodeCheckAnswer answer;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return answer;
    const QJsonObject object = document.object();
    answer.result = object.value(QStringLiteral("result")).toString();
    // Both counts go through wholeInt(), so text, a fraction or a value outside the 32-bit range
    // reads as 0.
    answer.timeRemaining = wholeInt(object.value(QStringLiteral("time_remaining")));
    answer.sessionCount = wholeInt(object.value(QStringLiteral("session_count")));
    return answer;
}

// Succeeds when the object has a "type" member that is not null. Its value is not looked at, so
// even an empty string or false counts.
bool parseDemoAnswer(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Test code answer is not json.";
        return false;
    }
    if (!document.isObject()) {
        qWarning() << "Test code answer is not an json object.";
        return false;
    }
    const QJsonValue type = document.object().value(QStringLiteral("type"));
    return !type.isUndefined() && !type.isNull();
}

GeolocationAnswer parseGeolocation(const QByteArray& body)
{
    GeolocationAnswer answer;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return answer;
    const QJsonObject object = document.object();
    // begin() may be dereferenced only on an object with members, so the empty one must leave
    // here.
    if (object.isEmpty())
        return answer;
    // The member's name does not matter. For {"x": ["DE", "Germany"]} the code is "DE" and the
    // name "Germany"; a value that is not an array becomes an empty one and fails the size test.
    const QJsonArray values = object.begin().value().toArray();  // keys are kept sorted
    if (values.size() < 2)
        return answer;
    answer.countryCode = values.at(0).toString();
    answer.countryName = values.at(1).toString();
    answer.valid = !answer.countryCode.isEmpty();
    return answer;
}

QStringList parsePrivateIps(const QByteArray& body)
{
    QStringList result;
    // Each step of this chain gives an empty value on a mismatch, so invalid JSON or a missing
    // member ends as an empty array.
    const QJsonArray ips = QJsonDocument::fromJson(body).object().value(QStringLiteral("private_ips")).toArray();
    for (const QJsonValue& ip : ips)
        if (ip.isString())
            result << ip.toString();
    return result;
}

QString parsePublicIp(const QByteArray& body)
{
    return QString::fromUtf8(body.split(';').value(0)).trimmed();
}

QStringList parseChameleonCountries(const QByteArray& body)
{
    QStringList result;
    for (const QByteArray& part : nonEmptyParts(body, ';'))
        result << QString::fromUtf8(part);
    return result;
}

// Each label has one to 63 characters, counted as a first one, up to 61 in the middle and a last
// one, and hyphens are allowed only in the middle. The lookahead caps the whole name at 253
// characters.
bool isPlainHostName(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return pattern.match(host).hasMatch();
}

// Fields after the second are ignored, so "a:b:80" maps "a" to "b". When a key repeats, the last
// accepted entry wins.
QMap<QString, QString> parseDomainMap(const QByteArray& body)
{
    QMap<QString, QString> result;
    for (const QByteArray& entry : nonEmptyParts(body, ';')) {
        const QList<QByteArray> parts = entry.split(':');
        if (parts.size() < 2)
            continue;
        const QString key = QString::fromUtf8(parts.at(0)).trimmed();
        const QString host = QString::fromUtf8(parts.at(1)).trimmed();
        // An empty host is kept on purpose of the test: "a:" maps "a" to an empty string, while an
        // empty key is dropped.
        if (key.isEmpty() || (!host.isEmpty() && !isPlainHostName(host))) {
            qWarning() << "Domain map entry dropped: not a plain host name";
            continue;
        }
        result.insert(key, host);
    }
    return result;
}

PptpPassAnswer parsePptpPass(const QByteArray& body)
{
    PptpPassAnswer answer;
    const QList<QByteArray> words = body.split(' ');
    answer.ok = words.value(0).contains("OK");
    // The password is the third word, so "OK x secret" gives "secret", and trimming removes a line
    // end after it. With fewer words ok stays true and hasPassword false, which callers must tell
    // apart.
    if (answer.ok && words.size() >= 3) {
        answer.hasPassword = true;
        answer.password = words.at(2).trimmed();
    }
    return answer;
}

QString parseSessionCookie(const QByteArray& setCookieHeader)
{
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookieHeader);
    return cookies.isEmpty() ? QString() : QString::fromUtf8(cookies.first().value());
}

// The checks run from cheap to costly, and the first failure fills error and returns with usable
// still false.
ServerListCheck checkServerList(const QByteArray& body)
{
    ServerListCheck check;
    QDomDocument document;
    QString errorText;
    if (body.trimmed().isEmpty()) {
        check.error = QStringLiteral("empty server list");
        return check;
    }
    errorText = xmlShapeError(body);
    if (!errorText.isEmpty()) {
        check.error = QStringLiteral("server list not read: ") + errorText;
        return check;
    }
    if (!document.setContent(body, &errorText)) {
        check.error = QStringLiteral("server list is not XML: ") + errorText;
        return check;
    }
    const QDomNodeList servers = document.documentElement().childNodes();
    for (int i = 0; i < servers.count(); ++i) {
        // The set is made anew for each server, so one server's UDP service and another's TCP
        // service are never counted as a pair. Several "services" elements of one server do add
        // up.
        QSet<QString> names;
        const QDomNodeList children = servers.at(i).childNodes();
        for (int c = 0; c < children.count(); ++c) {
            // A node that is not an element converts to a null element with an empty tag name and
            // is skipped by the next test.
            const QDomElement element = children.at(c).toElement();
            if (element.tagName() != QLatin1String("services"))
                continue;
            for (QDomElement service = element.firstChildElement(); !service.isNull();
                 service = service.nextSiblingElement())
                names.insert(service.tagName());
        }
        if (names.contains(QStringLiteral("ovpn_udp")) && names.contains(QStringLiteral("ovpn_tcp")))
            ++check.openVpnServers;
    }
    check.usable = check.openVpnServers > 0;
    if (!check.usable)
        check.error = QStringLiteral("server list holds no OpenVPN server");
    return check;
}

bool answerContains(const QByteArray& body, const QString& word)
{
    return QString::fromUtf8(body).contains(word, Qt::CaseInsensitive);
}

/*
 * Serves a small HTTP API on the loopback address from inside the test process. Bytes from each
 * socket gather in m_buffers until parseRequest can cut out a whole request. serve then logs it,
 * chooses an answer, lays a fault over it and passes it to writeAnswer, which closes the
 * connection. Normal answers come from fixture files read afresh for each request, plus the
 * passwords held in memory. The work is driven by socket signals and timers, so the object's
 * thread needs a running event loop.
 */
#include "fakebackend.h"

#include "testenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace zvtest {

namespace {

// maskedLine lower-cases a name before looking it up, so entries here must be in lower case.
const QStringList kSecretKeys = {QStringLiteral("code"), QStringLiteral("c"), QStringLiteral("pass"),
                                 QStringLiteral("key"), QStringLiteral("sig"), QStringLiteral("auth"),
                                 QStringLiteral("pwd")};

// Keeps order and duplicates, and splits each part at its first "=" only: "a=1&b&c=x=y" gives (a,
// 1), (b, empty) and (c, x=y).
QList<QPair<QString, QString>> decodeUrlEncoded(const QByteArray& text)
{
    QList<QPair<QString, QString>> items;
    if (text.isEmpty())
        return items;
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        QByteArray key = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Plus signs turn into spaces before percent-decoding, so an encoded plus survives:
        // "a+b%2Bc" becomes "a b+c".
        key.replace('+', ' ');
        value.replace('+', ' ');
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

// The first of several equal names wins. A missing name and an empty value compare equal, which is
// why hasQueryItem exists beside queryValue.
QString valueOf(const QList<QPair<QString, QString>>& items, const QString& key)
{
    for (const auto& item : items)
        if (item.first == key)
            return item.second;
    return QString();
}

// Also supplies the body of a Status fault. The default keeps the status line complete for other
// codes, as in "418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QString RecordedRequest::queryValue(const QString& key) const { return valueOf(query, key); }
QString RecordedRequest::formValue(const QString& key) const { return valueOf(form, key); }

bool RecordedRequest::hasQueryItem(const QString& key) const
{
    for (const auto& item : query)
        if (item.first == key)
            return true;
    return false;
}

// Builds the line from the decoded pairs, so it is meant for reading and may differ from the bytes
// sent.
QString RecordedRequest::maskedLine() const
{
    QStringList parts;
    for (const auto& item : query) {
        // A secret name is masked even when it came without a value.
        if (kSecretKeys.contains(item.first.toLower()))
            parts << item.first + QStringLiteral("=***");
        else if (rawQuery.contains(item.first + QLatin1Char('=')))
            parts << item.first + QLatin1Char('=') + item.second;
        else
            parts << item.first;
    }
    QString line = QString::fromLatin1(method) + QLatin1Char(' ') + path;
    if (!parts.isEmpty())
        line += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return line;
}

FakeAnswer FakeAnswer::text(const QByteArray& body, int status)
{
    FakeAnswer answer;
    answer.body = body;
    answer.status = status;
    return answer;
}

// The zvtest:: qualifier is needed because the member fixturesDir() hides the free function of the
// same name.
FakeBackend::FakeBackend(QObject* parent) : QObject(parent), m_fixturesDir(zvtest::fixturesDir() + "/backend")
{
    // Registration lets the signal's argument travel through queued connections and be stored as a
    // variant by a signal spy.
    qRegisterMetaType<zvtest::RecordedRequest>();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
}

// Stopping here makes the disconnected slots run while m_buffers still exists. The sockets are
// children of m_server, which is declared earlier and so destroyed later than the map.
FakeBackend::~FakeBackend() { stop(); }

void FakeBackend::setFixturesDir(const QString& dir) { m_fixturesDir = dir; }

// Returns false when the port cannot be bound, for example because it is already in use.
bool FakeBackend::start(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

void FakeBackend::stop()
{
    m_server.close();
    // Works on a copy of the keys because abort() emits disconnected, whose slot removes the entry
    // from m_buffers during the loop.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

quint16 FakeBackend::port() const { return m_server.serverPort(); }

QString FakeBackend::baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

// The later of the two archive setters wins. This one keeps the old bytes but stops them from
// being served.
void FakeBackend::setConfigArchiveFile(const QString& path)
{
    m_archiveFile = path;
    m_archiveSetAsBytes = false;
}

void FakeBackend::setConfigArchive(const QByteArray& bytes)
{
    m_archiveBytes = bytes;
    // The flag decides, not the size, so an empty array is served as an empty body.
    m_archiveSetAsBytes = true;
}

void FakeBackend::setAnswer(const QString& path, const FakeAnswer& answer) { m_answers.insert(path, answer); }
void FakeBackend::setHandler(const QString& path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
void FakeBackend::setFault(const QString& path, const FakeFault& fault) { m_faults.insert(path, fault); }

// Leaves the archive choice, the changed PPTP passwords and the request log as they are.
void FakeBackend::clearOverrides()
{
    m_answers.clear();
    m_handlers.clear();
    m_faults.clear();
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString& path) const
{
    QList<RecordedRequest> result;
    for (const RecordedRequest& request : m_log)
        if (request.path == path)
            result << request;
    return result;
}

// This list is kept by hand beside the branches of normalAnswer, so a route added there has to be
// added here too.
QStringList FakeBackend::routes()
{
    return {QStringLiteral("/api/new_key.php"),       QStringLiteral("/api/confirmation.php"),
            QStringLiteral("/api/get_codes.php"),     QStringLiteral("/billing/demo.php"),
            QStringLiteral("/api/tariffs.php"),       QStringLiteral("/api/vpn_check_code.php"),
            QStringLiteral("/api/vpn_get_config.php"), QStringLiteral("/api/geoip.php"),
            QStringLiteral("/api/myip.php"),          QStringLiteral("/api/serverlist.php"),
            QStringLiteral("/api/chameleon.conf"),    QStringLiteral("/api/setpass.php"),
            QStringLiteral("/api/pptp.php"),          QStringLiteral("/api/domains/windows_km1.conf"),
            QStringLiteral("/api.php")};
}

// On success the request is removed from the front of the buffer and any following bytes stay for
// the next call. On false the buffer is unchanged, and *bad tells a malformed request from one
// that needs more data.
bool FakeBackend::parseRequest(QByteArray& buffer, RecordedRequest& out, bool* bad)
{
    *bad = false;
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without an end of headers in sight, more than 64 KiB counts as malformed, which bounds
        // how much is buffered.
        if (buffer.size() > 64 * 1024)
            *bad = true;
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Method, target and version are all required.
    if (requestLine.size() < 3) {
        *bad = true;
        return false;
    }
    RecordedRequest request;
    request.method = requestLine.at(0);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Skips lines without a colon or with nothing before it.
        if (colon <= 0)
            continue;
        // Lower-case names let the lookups below ignore the sender's spelling. A repeated header
        // keeps its last value.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length reads as 0, meaning no body. The 16 MiB limit also keeps the
    // int conversions below in range.
    const qint64 length = request.headers.value("content-length", "0").toLongLong();
    if (length < 0 || length > 16 * 1024 * 1024) {
        *bad = true;
        return false;
    }
    // The 4 is the blank line after the headers. With headerEnd 100 and length 20 the body starts
    // at 104, and 124 bytes must have arrived.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, int(length));
    buffer.remove(0, headerEnd + 4 + int(length));

    // Through an HTTP proxy the target is an absolute URL.
    QByteArray target = requestLine.at(1);
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(target);
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    const int q = target.indexOf('?');
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? target : target.left(q)));
    if (q >= 0) {
        // A fixed query followed by "?" and more parameters is read as one query.
        QByteArray raw = target.mid(q + 1);
        // Stored before the replacement, so rawQuery still shows what was sent: "a=1?b=2" stays
        // whole here while query gets a=1 and b=2.
        request.rawQuery = QString::fromUtf8(raw);
        raw.replace('?', '&');
        request.query = decodeUrlEncoded(raw);
    }
    // A prefix test, since a charset may follow the type. Other bodies leave form empty.
    if (request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
        request.form = decodeUrlEncoded(request.body);
    const QByteArray cookieHeader = request.headers.value("cookie");
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray cookie = part.trimmed();
        if (cookie.isEmpty())
            continue;
        // Cookie values are taken literally, without percent-decoding, and a part without "="
        // becomes a name with an empty value.
        const int eq = cookie.indexOf('=');
        request.cookies.insert(QString::fromUtf8(eq < 0 ? cookie : cookie.left(eq)),
                               QString::fromUtf8(eq < 0 ? QByteArray() : cookie.mid(eq + 1)));
    }
    // Assigned only at the end, so a failed call never leaves out half filled.
    out = request;
    return true;
}

void FakeBackend::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // An entry in m_buffers marks a socket as live; onReadyRead and stop() rely on this.
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deletion is deferred because this slot runs inside a signal of the same socket.
            socket->deleteLater();
        });
    }
}

void FakeBackend::onReadyRead(QTcpSocket* socket)
{
    // Serving may close the socket (and drop its buffer entry), so work on a copy.
    QByteArray buffer = m_buffers.value(socket) + socket->readAll();
    RecordedRequest request;
    bool bad = false;
    // One read may hold several requests or only part of one; the unparsed rest is put back below.
    while (parseRequest(buffer, request, &bad)) {
        serve(socket, request);
        // Without this return the assignment below would create a new entry for a socket already
        // queued for deletion, and stop() would later use that dangling pointer.
        if (!m_buffers.contains(socket))
            return;
    }
    m_buffers[socket] = buffer;
    // A malformed request gets a 400 without reaching the log, the overrides or the faults.
    if (bad) {
        writeAnswer(socket, FakeAnswer::text("bad request", 400));
        socket->disconnectFromHost();
    }
}

void FakeBackend::serve(QTcpSocket* socket, const RecordedRequest& request)
{
    // Logged first, so a handler asking for requests() sees the current one, and a dropped request
    // is recorded as well.
    m_log.append(request);
    // Emitted before an answer is chosen, so a directly connected slot can still install an answer
    // or fault for this very request.
    emit requestServed(request);

    FakeAnswer answer;
    // A handler beats a fixed answer, which beats the normal one. When overridden, normalAnswer
    // does not run, so setpass.php stores nothing.
    if (m_handlers.contains(request.path))
        answer = m_handlers.value(request.path)(request);
    else if (m_answers.contains(request.path))
        answer = m_answers.value(request.path);
    else
        answer = normalAnswer(request);

    // The fault comes after the answer has been worked out, so a faulted setpass.php request can
    // still have changed the password.
    auto faultIt = m_faults.find(request.path);
    if (faultIt != m_faults.end() && faultIt->kind != FakeFault::None && faultIt->times != 0) {
        // Copied because the erase below invalidates the iterator while the fault is still needed.
        const FakeFault fault = *faultIt;
        // With times 2 the first request leaves 1 and the second reaches 0 and removes the fault.
        // A negative count is not decremented and lasts until cleared.
        if (faultIt->times > 0 && --faultIt->times == 0)
            m_faults.erase(faultIt);
        // Added for any kind, so Delay needs no case of its own: an answer's 100 ms and a fault's
        // 50 ms make 150 ms.
        answer.delayMs += fault.delayMs;
        switch (fault.kind) {
        case FakeFault::Status:
            answer.status = fault.status;
            answer.body = reasonPhrase(fault.status);
            break;
        case FakeFault::EmptyBody: answer.body.clear(); break;
        // Breaks off in the middle of both a JSON string and an XML tag, so it parses as neither.
        case FakeFault::MalformedBody: answer.body = "{\"result\": \"O<xml><broken"; break;
        // Capped at 512 MiB, which keeps the size within int.
        case FakeFault::OversizedBody: answer.body = QByteArray(int(qMin<qint64>(fault.oversizedBytes, 512ll << 20)), 'x'); break;
        case FakeFault::Drop: answer.drop = true; break;
        default: break;
        }
    }

    if (answer.delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guarded pointer
        // then turns null and the answer is discarded.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guard, answer] {
            if (guard)
                writeAnswer(guard, answer);
        });
    } else {
        writeAnswer(socket, answer);
    }
}

void FakeBackend::writeAnswer(QTcpSocket* socket, const FakeAnswer& answer)
{
    // The connection may already be closing, through an earlier answer on the same socket or by
    // the client.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (answer.drop) {
        // Ends the connection at once without sending a byte of the answer.
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    // Measured after any fault has changed the body, so even an emptied or malformed body arrives
    // as a complete HTTP message.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& header : answer.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(answer.body);
    // Closes only after the pending bytes are written, whereas abort() would discard them.
    socket->disconnectFromHost();
}

// A missing file becomes a 404 naming the fixture, so the gap shows up in the client's answer.
FakeAnswer FakeBackend::fixture(const QString& name, const QByteArray& contentType) const
{
    QFile file(m_fixturesDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return FakeAnswer::text("no fixture " + name.toUtf8(), 404);
    FakeAnswer answer = FakeAnswer::text(file.readAll());
    answer.contentType = contentType;
    return answer;
}

// Read on each call, so an edited file takes effect with the next request. A missing or unparsable
// file gives an empty object, which makes every code and e-mail unknown.
QJsonObject FakeBackend::accounts() const
{
    QFile file(m_fixturesDir + QStringLiteral("/accounts.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject FakeBackend::codeRecord(const QString& code) const
{
    return accounts().value(QStringLiteral("codes")).toObject().value(code).toObject();
}

// Needs the result "OK" in any letter case and time left: "ok" with 3600 passes, "OK" with 0 does
// not. An unknown code has an empty record and fails both tests.
bool FakeBackend::codeUsable(const QString& code) const
{
    const QJsonObject record = codeRecord(code);
    return record.value(QStringLiteral("result")).toString().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0
        && record.value(QStringLiteral("time_remaining")).toDouble() > 0;
}

// Refusals inside a known route come with status 200 and the error in the body, so clients have to
// read the text. A 404 means an unknown path or a missing fixture.
FakeAnswer FakeBackend::normalAnswer(const RecordedRequest& request)
{
    const QString& path = request.path;
    const QJsonObject all = accounts();
    const QJsonObject emails = all.value(QStringLiteral("emails")).toObject();

    if (path == QLatin1String("/api/vpn_check_code.php")) {
        const QString code = request.formValue(QStringLiteral("code"));
        QJsonObject record = codeRecord(code);
        QJsonObject answer;
        // An unknown code gets the fixture's general result, or "WRONG" if none is set. A known
        // code reports its own result even when its time has run out.
        answer.insert(QStringLiteral("result"),
                      record.isEmpty() ? all.value(QStringLiteral("unknown_code_result")).toString(QStringLiteral("WRONG"))
                                       : record.value(QStringLiteral("result")).toString());
        answer.insert(QStringLiteral("time_remaining"), record.value(QStringLiteral("time_remaining")).toInt());
        answer.insert(QStringLiteral("session_count"), record.value(QStringLiteral("session_count")).toInt());
        FakeAnswer a = FakeAnswer::text(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        a.contentType = "application/json";
        return a;
    }
    if (path == QLatin1String("/api/vpn_get_config.php")) {
        if (!codeUsable(request.formValue(QStringLiteral("code"))))
            return FakeAnswer::text("Your code is already expired");
        FakeAnswer a;
        if (m_archiveSetAsBytes) {
            a.body = m_archiveBytes;
        } else {
            // A named file that cannot be opened does not fall back to configs.zip; it yields the
            // 22-byte (4 + 18) empty archive.
            QFile file(m_archiveFile.isEmpty() ? m_fixturesDir + QStringLiteral("/configs.zip") : m_archiveFile);
            if (file.open(QIODevice::ReadOnly))
                a.body = file.readAll();
            else  // no archive given: a valid zip without entries
                a.body = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        }
        a.contentType = "application/zip";
        return a;
    }
    if (path == QLatin1String("/api/serverlist.php")) {
        // Here the code comes from the query, while the two routes above read it from the form
        // body.
        if (!codeUsable(request.queryValue(QStringLiteral("code"))))
            return FakeAnswer::text("Your code is already expired");
        return fixture(QStringLiteral("serverlist.xml"), "text/xml");
    }
    if (path == QLatin1String("/api/pptp.php")) {
        const QString code = request.formValue(QStringLiteral("code"));
        if (!codeUsable(code))
            return FakeAnswer::text("ERROR code");
        // A password stored through setpass.php takes precedence over the fixture's. Without
        // either, the answer is "OK pptp" with no trailing space.
        QString pass = m_pptpPasswords.value(code, codeRecord(code).value(QStringLiteral("pptp_pass")).toString());
        return FakeAnswer::text(pass.isEmpty() ? QByteArray("OK pptp") : ("OK pptp " + pass.toUtf8()));
    }
    if (path == QLatin1String("/api/setpass.php")) {
        const QString code = request.formValue(QStringLiteral("code"));
        const QString pass = request.formValue(QStringLiteral("pass"));
        // One character is too short and a space is refused: "a" fails, "ab" passes.
        if (!codeUsable(code) || pass.size() < 2 || pass.contains(QLatin1Char(' ')))
            return FakeAnswer::text("ERROR");
        m_pptpPasswords.insert(code, pass);
        return FakeAnswer::text("OK");
    }
    if (path == QLatin1String("/api/confirmation.php")) {
        // The address must match a key of the fixture exactly, including letter case.
        return emails.contains(request.formValue(QStringLiteral("email"))) ? FakeAnswer::text("OK")
                                                                            : FakeAnswer::text("ERROR: unknown e-mail");
    }
    if (path == QLatin1String("/api/new_key.php")) {
        const QJsonObject account = emails.value(request.formValue(QStringLiteral("email"))).toObject();
        // The emptiness test matters: for an unknown e-mail the missing restore code would equal a
        // missing form value and pass.
        if (account.isEmpty() || account.value(QStringLiteral("restore_code")).toString() != request.formValue(QStringLiteral("code")))
            return FakeAnswer::text("ERROR: wrong code");
        const QString key = account.value(QStringLiteral("key")).toString();
        // The restore code is exchanged for a key here, and get_codes.php then expects that key.
        // An account without one answers NOTFOUND.
        return FakeAnswer::text(key.isEmpty() ? QByteArray("NOTFOUND") : key.toUtf8());
    }
    if (path == QLatin1String("/api/get_codes.php")) {
        const QJsonObject account = emails.value(request.formValue(QStringLiteral("email"))).toObject();
        if (account.isEmpty() || account.value(QStringLiteral("key")).toString() != request.formValue(QStringLiteral("key")))
            return FakeAnswer::text("ERROR: wrong key");
        FakeAnswer a = FakeAnswer::text(QJsonDocument(account.value(QStringLiteral("codes")).toArray()).toJson(QJsonDocument::Compact));
        a.contentType = "application/json";
        return a;
    }
    if (path == QLatin1String("/billing/demo.php")) {
        // Urlencoded pairs even though the client labels the body text/javascript.
        const auto form = decodeUrlEncoded(request.body);
        const QString mail = valueOf(form, QStringLiteral("demo_mail"));
        const QString secret = all.value(QStringLiteral("demo_signing_secret")).toString();
        // The signature is the lower-case hex MD5 of the address directly followed by the secret.
        // The comparison is case-sensitive, and an empty secret in the fixture turns the check
        // off.
        const QByteArray sig = QCryptographicHash::hash((mail + secret).toUtf8(), QCryptographicHash::Md5).toHex();
        QJsonObject answer;
        if (!mail.contains(QLatin1Char('@')))
            answer.insert(QStringLiteral("error"), QStringLiteral("wrong e-mail"));
        else if (!secret.isEmpty() && valueOf(form, QStringLiteral("sig")).toLatin1() != sig)
            answer.insert(QStringLiteral("error"), QStringLiteral("wrong signature"));
        else
            answer.insert(QStringLiteral("type"), QStringLiteral("sent"));
        FakeAnswer a = FakeAnswer::text(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        a.contentType = "application/json";
        return a;
    }
    if (path == QLatin1String("/api/tariffs.php"))
        return fixture(QStringLiteral("tariffs.xml"), "text/xml");
    if (path == QLatin1String("/api/chameleon.conf"))
        return fixture(QStringLiteral("chameleon.conf"));
    if (path == QLatin1String("/api/domains/windows_km1.conf"))
        return fixture(QStringLiteral("domains.conf"));
    if (path == QLatin1String("/api/myip.php"))
        return fixture(QStringLiteral("myip.txt"));
    if (path == QLatin1String("/api/geoip.php"))
        return fixture(QStringLiteral("geoip.json"), "application/json");
    if (path == QLatin1String("/api.php")) {
        // The in-tunnel API: authorisation, statistics and the outgoing-address change.
        const QString action = request.queryValue(QStringLiteral("action"));
        if (request.method == "GET" && action == QLatin1String("stat")) {
            // Only the prefix is checked, so a cookie from an earlier login stays valid after
            // clearLog().
            if (!request.cookies.value(QStringLiteral("auth")).startsWith(QLatin1String("session-")))
                return FakeAnswer::text("Error: not authorised");
            return fixture(QStringLiteral("stat.json"), "application/json");
        }
        // Two POST forms share the name "set": with the action in the query it changes the
        // outgoing address, with the action in the body it logs in. The query form is tested
        // first.
        if (request.method == "POST" && action == QLatin1String("set")) {
            if (!request.cookies.value(QStringLiteral("auth")).startsWith(QLatin1String("session-")))
                return FakeAnswer::text("Error: not authorised");
            // If the fixture is missing, the 404 text parses to an empty document, so the list is
            // empty and any address gets EXECUTING_ERROR.
            const QJsonArray ips = QJsonDocument::fromJson(fixture(QStringLiteral("stat.json")).body)
                                       .object().value(QStringLiteral("private_ips")).toArray();
            return ips.contains(request.formValue(QStringLiteral("to"))) ? FakeAnswer::text("OK")
                                                                          : FakeAnswer::text("EXECUTING_ERROR");
        }
        if (request.method == "POST" && request.formValue(QStringLiteral("action")) == QLatin1String("set")) {
            if (!codeUsable(request.formValue(QStringLiteral("c"))))
                return FakeAnswer::text("Error: wrong code");
            FakeAnswer a = FakeAnswer::text("OK");
            // The log already holds this request, so a login that is the first request gets
            // "session-1". The stat and address-change branches expect this value back in the auth
            // cookie.
            const QByteArray session = "session-" + QByteArray::number(m_log.size());
            a.headers.append({"Set-Cookie", "auth=" + session + "; path=/"});
            return a;
        }
        return FakeAnswer::text("Error: unknown action");
    }
    return FakeAnswer::text("not found", 404);
}

} // namespace zvtest

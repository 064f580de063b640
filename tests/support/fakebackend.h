#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace zvtest {

// One request as the fake saw it.
struct RecordedRequest
{
    QByteArray method;
    QString path;                        // without the query, percent-decoded
    QString rawQuery;                    // as sent, without the "?"
    QList<QPair<QString, QString>> query;  // decoded, in the order sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QList<QPair<QString, QString>> form;   // decoded form body (urlencoded bodies only)
    QMap<QString, QString> cookies;

    QString userAgent() const { return QString::fromUtf8(headers.value("user-agent")); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString& key) const;
    QString formValue(const QString& key) const;
    bool hasQueryItem(const QString& key) const;
    // "METHOD /path?query" with the values of secret parameters replaced by ***.
    QString maskedLine() const;
};

// What a route answers.
struct FakeAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;  // extra headers, e.g. Set-Cookie
    int delayMs = 0;
    bool drop = false;  // close the connection without answering

    static FakeAnswer text(const QByteArray& body, int status = 200);
};

// A fault laid over a route's normal answer.
struct FakeFault
{
    enum Kind { None, Status, Delay, EmptyBody, MalformedBody, OversizedBody, Drop };
    Kind kind = None;
    int status = 500;           // for Status
    int delayMs = 0;            // for Delay (added to any other fault too)
    qint64 oversizedBytes = 64ll * 1024 * 1024;  // for OversizedBody
    int times = -1;             // how many requests it applies to; -1 = until cleared
};

// In-process stand-in for the backend HTTP API (and, on a second instance, the in-tunnel API),
// listening on 127.0.0.1. Default answers come from the fixture folder and a little state
// (known access codes, PPTP passwords); tests replace answers or add faults per route.
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeAnswer(const RecordedRequest&)>;

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // Folder of the fixture files; defaults to the test fixtures' "backend" folder.
    void setFixturesDir(const QString& dir);
    QString fixturesDir() const { return m_fixturesDir; }

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QString baseAddress() const;  // "http://127.0.0.1:PORT"

    // The configuration archive served to a valid code: a file or bytes, replaceable at run time.
    // Without either, "configs.zip" of the fixture folder, else an empty zip archive.
    void setConfigArchiveFile(const QString& path);
    void setConfigArchive(const QByteArray& bytes);

    // Per-route replacements of the normal answer; the route is the path without query.
    void setAnswer(const QString& path, const FakeAnswer& answer);
    void setHandler(const QString& path, Handler handler);
    void setFault(const QString& path, const FakeFault& fault);
    void clearOverrides();

    // The password the fake holds for a code (pptp.php answers it, setpass.php changes it).
    QString pptpPassword(const QString& code) const { return m_pptpPasswords.value(code); }

    QList<RecordedRequest> requests() const { return m_log; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int countTo(const QString& path) const { return requestsTo(path).size(); }
    void clearLog() { m_log.clear(); }

    // Every route the backend protocol has, for the tool's help and for tests.
    static QStringList routes();

    // Decodes one request from the front of buffer; returns false while it is incomplete.
    static bool parseRequest(QByteArray& buffer, RecordedRequest& out, bool* bad);

signals:
    void requestServed(const zvtest::RecordedRequest& request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void serve(QTcpSocket* socket, const RecordedRequest& request);
    void writeAnswer(QTcpSocket* socket, const FakeAnswer& answer);
    FakeAnswer normalAnswer(const RecordedRequest& request);
    FakeAnswer fixture(const QString& name, const QByteArray& contentType = "text/plain; charset=utf-8") const;
    QJsonObject accounts() const;
    QJsonObject codeRecord(const QString& code) const;
    bool codeUsable(const QString& code) const;

    QTcpServer m_server;
    QString m_fixturesDir;
    QString m_archiveFile;
    QByteArray m_archiveBytes;
    bool m_archiveSetAsBytes = false;
    QHash<QString, FakeAnswer> m_answers;
    QHash<QString, Handler> m_handlers;
    QHash<QString, FakeFault> m_faults;
    QHash<QString, QString> m_pptpPasswords;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<RecordedRequest> m_log;
};

} // namespace zvtest

Q_DECLARE_METATYPE(zvtest::RecordedRequest)

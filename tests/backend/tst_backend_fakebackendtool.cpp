#include "fakebackend.h"
#include "testenv.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace zvtest;

// The standalone fake backend that scripts/run starts.
class TestFakeBackendTool : public QObject
{
    Q_OBJECT

private:
    // A null post sends a GET; a non-null one, even if empty, sends a POST. A timeout is not
    // reported here, so the caller sees only whatever body had arrived.
    QByteArray fetch(QNetworkAccessManager& nam, const QString& url, const QByteArray& post = QByteArray())
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = post.isNull() ? nam.get(request) : nam.post(request, post);
        // The reply finishes through the event loop, which first runs inside wait, so a spy
        // attached after sending still catches the signal.
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

private slots:
    void servesAndMasksSecrets()
    {
        TestWorkDir dir;
        QFile zip(dir.filePath("configs.zip"));
        QVERIFY(zip.open(QIODevice::WriteOnly));
        zip.write("PK\x03\x04 tool archive");
        zip.close();

        QProcess tool;
        tool.start(binDir() + "/fake-backend", {"--port", "0", "--fixtures", fixturesDir() + "/backend",
                                                "--configs-zip", zip.fileName()});
        QVERIFY(tool.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), 10000);
        const QString first = QString::fromUtf8(tool.readLine()).trimmed();
        const QRegularExpressionMatch match = QRegularExpression("^listening on (http://127\\.0\\.0\\.1:(\\d+))$").match(first);
        QVERIFY2(match.hasMatch(), qPrintable(first));
        const QString base = match.captured(1);

        QNetworkAccessManager nam;
        QVERIFY(fetch(nam, base + "/api/vpn_check_code.php?count_sessions&out=js", "code=202600001234").contains("\"OK\""));
        QCOMPARE(fetch(nam, base + "/api/vpn_get_config.php", "code=202600001234"), QByteArray("PK\x03\x04 tool archive"));
        QVERIFY(fetch(nam, base + "/api/serverlist.php?code=202600001234&out=xml").contains("<servers>"));
        QCOMPARE(fetch(nam, base + "/api/chameleon.conf"), QByteArray("DE;NL;;FR;"));

        QString output;
        QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(tool.readAll())).count('\n') >= 4, 20000);
        const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("POST /api/vpn_check_code.php?count_sessions&out=js"));
        QCOMPARE(lines.value(1), QString("POST /api/vpn_get_config.php"));
        QCOMPARE(lines.value(2), QString("GET /api/serverlist.php?code=***&out=xml"));
        QCOMPARE(lines.value(3), QString("GET /api/chameleon.conf"));
        for (const QString& line : lines)
            QVERIFY2(!line.contains("202600001234"), qPrintable(line));

        tool.kill();
        tool.waitForFinished();
    }

    void refusesBadArguments()
    {
        QProcess tool;
        // 99999 is above the highest TCP port, 65535. The tool must exit by itself, since one that
        // kept running would fail the wait.
        tool.start(binDir() + "/fake-backend", {"--port", "99999"});
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 2);
        tool.start(binDir() + "/fake-backend", {"--fixtures", "/nonexistent/folder"});
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 2);
    }

    void everyRouteAnswers()
    {
        // No route of the backend's protocol falls through to "not found".
        FakeBackend backend;
        QVERIFY(backend.start());
        QNetworkAccessManager nam;
        for (const QString& route : FakeBackend::routes()) {
            QNetworkRequest request{QUrl(backend.baseAddress() + route)};
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            QNetworkReply* reply = nam.post(request, QByteArray("code=202600001234"));
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(10000));
            QVERIFY2(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 404,
                     qPrintable(route));
            reply->deleteLater();
        }
        // One log entry per route shows that each request arrived exactly once.
        QCOMPARE(backend.requests().size(), FakeBackend::routes().size());
    }
};

QTEST_GUILESS_MAIN(TestFakeBackendTool)
#include "tst_backend_fakebackendtool.moc"

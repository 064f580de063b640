// Three measurements.
// 1. A 5000-server list into the catalogue (ServersController::processServersData until it reports the
//    list built), with its server and country models shown by list views in a window as the pages show
//    them, and its log lines written, against the simplest reading of the same bytes: one QXmlStreamReader
//    pass into plain structs. The sides alternate after a warm-up round; the heap is trimmed before each.
// 2. A pinger round over servers whose simulated echoes answer after 20-120 ms, two of them never
//    (one without any answer, one whose answer says the host is unreachable), against the sum of
//    those round trips plus the 10 s guard for each silent server.
// 3. The pinger's own cost per echo: a round over 200 loopback servers with real echoes, which answer
//    at once, divided by the echoes.
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverlist.h"
#include "catalogue/serverscontroller.h"
#include "benchreference.h"
#include "testenv.h"
#include "winapi/errors.h"
#include "winapi/sim/control.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QQuickView>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

// The simplest reading: every value as the reader gives it, into plain structs, no models.
struct PlainService
{
    QString name;
    int id = 0, port = 0;
    QHostAddress ip, subnet;
};
struct PlainServer
{
    int id = -1, priority = 0;
    QString code, nameEn, nameRu;
    QHostAddress lan;
    QList<QHostAddress> ips;
    QVector<PlainService> services;
};

QVector<PlainServer> referenceParse(const QByteArray& xml)
{
    QVector<PlainServer> servers;
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    while (r.readNextStartElement()) {
        PlainServer s;
        while (r.readNextStartElement()) {
            const QStringRef tag = r.name();
            if (tag == QLatin1String("id")) {
                s.id = r.readElementText().toInt();
            } else if (tag == QLatin1String("country_code")) {
                s.code = r.readElementText();
            } else if (tag == QLatin1String("name_en")) {
                s.nameEn = r.readElementText();
            } else if (tag == QLatin1String("name_ru")) {
                s.nameRu = r.readElementText();
            } else if (tag == QLatin1String("lan_ip")) {
                s.lan = QHostAddress(r.readElementText());
            } else if (tag == QLatin1String("random_priority")) {
                s.priority = r.readElementText().toInt();
            } else if (tag == QLatin1String("public_ips")) {
                while (r.readNextStartElement())
                    s.ips.append(QHostAddress(r.readElementText()));
            } else if (tag == QLatin1String("services")) {
                while (r.readNextStartElement()) {
                    PlainService sv;
                    sv.name = r.name().toString();
                    while (r.readNextStartElement()) {
                        const QStringRef field = r.name();
                        if (field == QLatin1String("ip"))
                            sv.ip = QHostAddress(r.readElementText());
                        else if (field == QLatin1String("vpn_subnet"))
                            sv.subnet = QHostAddress(r.readElementText());
                        else if (field == QLatin1String("service_id"))
                            sv.id = r.readElementText().toInt();
                        else if (field == QLatin1String("port"))
                            sv.port = r.readElementText().toInt();
                        else
                            r.skipCurrentElement();
                    }
                    s.services.append(sv);
                }
            } else {
                r.skipCurrentElement();
            }
        }
        servers.append(s);
    }
    return servers;
}

void waitUntilFinished(bool& done)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Milliseconds of one pinger round from start() until it stops running.
double pingRound(ServersController& c)
{
    PingService* pinger = c.pingService();
    pinger->stop();
    QElapsedTimer t;
    t.start();
    pinger->start();
    while (pinger->running() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = t.nsecsElapsed() / 1e6;
    pinger->stop();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    zvtest::TestWorkDir dir;
    const QByteArray xml = zvtest::generateServerList(5000, 12);

    QQuickView view;
    ServersController controller;
    zvtest::showCatalogueViews(view, controller);
    bool done = false;
    QObject::connect(&controller, &ServersController::processServersDataFinished, [&](bool) { done = true; });

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::vector<double> ours, reference, parserAlone;
    int servers = 0, plain = 0;
    for (int r = 0; r <= rounds; ++r) {
        malloc_trim(0);
        QElapsedTimer t;
        t.start();
        plain = referenceParse(xml).size();
        const double refMs = t.nsecsElapsed() / 1e6;

        malloc_trim(0);
        t.start();
        readServerList(xml);
        const double parserMs = t.nsecsElapsed() / 1e6;

        malloc_trim(0);
        done = false;
        t.start();
        controller.processServersData(xml);
        waitUntilFinished(done);
        const double oursMs = t.nsecsElapsed() / 1e6;
        controller.pingService()->stop();
        servers = controller.idMap().size();
        controller.resetServers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r == 0)
            continue; // warm-up
        reference.push_back(refMs);
        ours.push_back(oursMs);
        parserAlone.push_back(parserMs);
    }
    const double o = zvtest::median(ours);
    const double ref = zvtest::median(reference);
    std::printf("servers %d (reference read %d), bytes %d\n", servers, plain, int(xml.size()));
    std::printf("catalogue (parse, models, views) median %.2f ms\n", o);
    std::printf("reference (one stream-reader pass into plain structs) median %.2f ms\n", ref);
    std::printf("of the catalogue: its parser alone (on a pool thread in the program) median %.2f ms\n",
                zvtest::median(parserAlone));

    // Simulated round trips of 20-120 ms, two servers silent.
    const int delayed = 40;
    QRandomGenerator rng(30);
    double expectedMs = 0;
    for (int i = 1; i <= delayed; ++i) {
        const QString address = zvtest::serverAddress(i);
        winapi::sim::ScriptedEcho echo;
        if (i == 7) {
            // No answer within this run: the guard's 10 s moves the queue on. (An echo that ends with its
            // own 10 s time-out would also advance the queue when the guard does, and from then on two
            // echoes would be in flight, which no longer measures one server at a time.)
            echo.answered = false;
            echo.status = winapi::IP_REQ_TIMED_OUT;
            echo.delayMs = 3600000;
            expectedMs += 10000;
        } else if (i == 23) {
            // An answer that the host is unreachable reports nothing; the guard timer moves on.
            echo.status = winapi::IP_DEST_HOST_UNREACHABLE;
            echo.delayMs = 30;
            expectedMs += 10000;
        } else {
            echo.delayMs = 20 + rng.bounded(101);
            echo.roundTripTime = quint32(echo.delayMs);
            expectedMs += echo.delayMs;
        }
        winapi::sim::scriptEcho(address, echo);
    }
    std::vector<double> delayedRounds;
    {
        ServersController c;
        c.processServersData(zvtest::generateServerList(delayed, 12));
        // The echo that the list's own pinger start sent must not overlap the measured rounds.
        c.pingService()->stop();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (int r = 0; r < 2; ++r)
            delayedRounds.push_back(pingRound(c));
    }
    winapi::sim::clearEchoScripts();
    const double delayedMs = zvtest::median(delayedRounds);
    std::printf("ping round of %d servers with simulated round trips: median %.1f ms, round trips and guards %.1f ms\n",
                delayed, delayedMs, expectedMs);

    // Real loopback echoes answer at once: the round is the pinger's own cost.
    std::vector<double> loopRounds;
    {
        ServersController c;
        c.processServersData(zvtest::generateServerList(200, 12));
        for (int r = 0; r <= 5; ++r) {
            const double ms = pingRound(c);
            if (r > 0)
                loopRounds.push_back(ms);
        }
    }
    const double perEchoMs = zvtest::median(loopRounds) / 200;
    std::printf("ping round of 200 loopback servers: %.3f ms per echo, goal 0.1 ms\n", perEchoMs);

    std::printf("ratio catalogue_parse %.3f\n", o / ref);
    std::printf("ratio ping_round %.3f\n", delayedMs / expectedMs);
    std::printf("ratio ping_echo_overhead %.3f\n", perEchoMs / 0.1);
    return 0;
}

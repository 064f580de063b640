// Two measurements.
// 1. Parsing a 5000-server list into the catalogue and its models (ServersController::processServersData),
//    against QDomDocument parsing the same bytes alone. The sides alternate after a warm-up round; neither
//    timed span holds anything but its own work (the heap is trimmed before each side, outside the span).
// 2. One round of the pinger over 200 servers on loopback addresses: from PingService::start() until it
//    stops running, with real ICMP echo; the goal is one second, so its ratio is the median over 1000 ms.
#include "catalogue/pingservice.h"
#include "catalogue/serverscontroller.h"
#include "benchreference.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray generateList(int count)
{
    static const char* countries[] = {"DE", "NL", "US", "FR", "GB", "SE", "FI", "CH", "JP", "SG", "CA", "PL"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers>\n";
    for (int i = 1; i <= count; ++i) {
        const char* cc = countries[i % 12];
        // Every address is on loopback: the pinger that the catalogue starts may only ever reach this host.
        const QString ip = QStringLiteral("127.%1.%2.%3").arg(1 + i / 65536).arg((i / 256) % 256).arg(i % 256);
        xml += QStringLiteral("  <server>\n    <id>%1</id>\n    <country_code>%2</country_code>\n"
                              "    <name_en>Country %2, Server %1</name_en>\n    <name_ru>Страна %2, Сервер %1</name_ru>\n"
                              "    <lan_ip>10.8.%3.1</lan_ip>\n    <random_priority>%4</random_priority>\n"
                              "    <public_ips><ip>%5</ip></public_ips>\n    <services>\n"
                              "      <ovpn_tcp><ip>%5</ip><vpn_subnet>10.8.0.0</vpn_subnet><service_id>%1</service_id><port>443</port></ovpn_tcp>\n"
                              "      <ovpn_udp><ip>%5</ip><vpn_subnet>10.9.0.0</vpn_subnet><service_id>%1</service_id><port>1194</port></ovpn_udp>\n"
                              "      <l2tp><ip>%5</ip><service_id>%1</service_id><port>1701</port></l2tp>\n"
                              "    </services>\n  </server>\n")
                   .arg(i)
                   .arg(QLatin1String(cc))
                   .arg(i % 250)
                   .arg(1 + i % 50)
                   .arg(ip)
                   .toUtf8();
    }
    return xml + "</servers>\n";
}

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    zvtest::TestWorkDir dir;
    const QByteArray xml = generateList(5000);

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::vector<double> ours, reference;
    int servers = 0;
    for (int r = 0; r <= rounds; ++r) {
        malloc_trim(0);
        QElapsedTimer t;
        t.start();
        {
            QDomDocument doc;
            doc.setContent(xml);
        } // the document is freed in real use too
        const double refMs = t.nsecsElapsed() / 1e6;

        malloc_trim(0);
        ServersController controller;
        t.start();
        controller.processServersData(xml);
        const double oursMs = t.nsecsElapsed() / 1e6;
        controller.pingService()->stop();
        servers = controller.idMap().size();
        controller.resetServers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r == 0)
            continue; // warm-up
        reference.push_back(refMs);
        ours.push_back(oursMs);
    }
    const double o = zvtest::median(ours);
    const double ref = zvtest::median(reference);
    std::printf("servers %d, bytes %d\n", servers, int(xml.size()));
    std::printf("catalogue (parse + models) median %.2f ms\n", o);
    std::printf("QDomDocument parse alone median %.2f ms\n", ref);

    // One pinger round over 200 loopback servers.
    const QByteArray small = generateList(200);
    std::vector<double> pingRounds;
    int pinged = 0;
    for (int r = 0; r <= 5; ++r) {
        ServersController controller;
        controller.processServersData(small);
        PingService* pinger = controller.pingService();
        pinger->stop();
        int finished = 0;
        QObject::connect(pinger, &PingService::pingingFinished, [&](int id) { finished += id > 0; });
        QElapsedTimer t;
        t.start();
        pinger->start();
        while (pinger->running() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double ms = t.nsecsElapsed() / 1e6;
        pinger->stop();
        pinged = finished;
        if (r > 0)
            pingRounds.push_back(ms);
    }
    const double pingMs = zvtest::median(pingRounds);
    std::printf("ping round of %d servers (%d answered) median %.1f ms, goal 1000 ms\n", 200, pinged, pingMs);
    std::printf("ratio ping_round %.3f\n", pingMs / 1000.0);
    std::printf("ratio catalogue_parse %.3f\n", o / ref);
    return 0;
}

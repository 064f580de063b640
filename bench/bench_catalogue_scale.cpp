// How the catalogue scales, with its models shown by list views as the pages show them.
// 1. The curve: server lists of 1,000 to 60,000 servers in 120 countries, read by the catalogue's parser
//    (the 8 MiB guard on downloaded answers lifted) and built into the models; milliseconds and
//    microseconds per server for each. Linear means the time per server stays flat.
// 2. Resident memory per server: the process's resident set with a 5,000-server catalogue built, less
//    the same process with the catalogue empty, both after the heap was trimmed.
// 3. The longest turn of the GUI thread while a 20,000-server list in 120 countries (compact, so that
//    it fits the guard) goes through processServersData as a downloaded list does: the largest gap
//    between the ticks of a 1 ms timer, from the call until the list is built.
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "benchreference.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

double residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void settle(ServersController& c)
{
    c.pingService()->stop();
    c.resetServers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    malloc_trim(0);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    zvtest::TestWorkDir dir;
    // Debug lines of the pinger would dominate; the catalogue writes only a few per list.
    qSetMessagePattern(QString());

    QQuickView view;
    ServersController controller;
    zvtest::showCatalogueViews(view, controller);
    QCoreApplication::processEvents();

    // Memory first, before larger lists have grown the heap.
    double perServerBytes = 0;
    {
        const QByteArray xml = zvtest::generateServerList(5000, 120);
        controller.installServers(ServersController::parseServerList(xml, xml.size()));
        settle(controller);
        const double empty = residentKiB();
        const size_t emptyHeap = mallinfo2().uordblks;
        controller.installServers(ServersController::parseServerList(xml, xml.size()));
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double full = residentKiB();
        const double liveHeap = double(mallinfo2().uordblks - emptyHeap) / 5000;
        perServerBytes = (full - empty) * 1024.0 / 5000;
        std::printf("resident with 5000 servers %.1f MiB, empty %.1f MiB: %.0f bytes per server (live heap %.0f), goal 2048\n",
                    full / 1024, empty / 1024, perServerBytes, liveHeap);
        settle(controller);
    }

    std::printf("%8s %10s %10s %12s %12s\n", "servers", "parse ms", "build ms", "parse us/s", "build us/s");
    double firstBuild = 0, lastBuild = 0;
    for (int n : {1000, 2000, 5000, 10000, 20000, 40000, 60000}) {
        const QByteArray xml = zvtest::generateServerList(n, 120);
        std::vector<double> parse, build;
        for (int r = 0; r < 3; ++r) {
            QElapsedTimer t;
            t.start();
            const QList<VPNServer*> servers = ServersController::parseServerList(xml, xml.size());
            parse.push_back(t.nsecsElapsed() / 1e6);
            t.start();
            controller.installServers(servers);
            QCoreApplication::processEvents(); // the views take the new rows
            build.push_back(t.nsecsElapsed() / 1e6);
            settle(controller);
        }
        const double p = zvtest::median(parse), b = zvtest::median(build);
        std::printf("%8d %10.1f %10.1f %12.2f %12.2f\n", n, p, b, p * 1000 / n, b * 1000 / n);
        if (n == 1000)
            firstBuild = b / n;
        lastBuild = b / n;
    }

    // The longest turn while a downloaded-size list loads.
    const QByteArray list = zvtest::generateServerList(20000, 120, true);
    std::printf("20000 servers compact: %d bytes\n", int(list.size()));
    double longest = 0;
    bool done = false;
    bool built = false;
    QObject::connect(&controller, &ServersController::processServersDataFinished, [&](bool ok) {
        done = true;
        built = ok;
    });
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - lastTick) / 1e6);
        lastTick = now;
    });
    clock.start();
    ticker.start();
    controller.processServersData(list);
    while (!done && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that finished the build ends after the signal: one more tick measures it.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double total = clock.nsecsElapsed() / 1e6;
    std::printf("20000 servers through processServersData: %s in %.1f ms, longest GUI-thread turn %.1f ms, goal 100\n",
                built ? "built" : "NOT built", total, longest);

    std::printf("ratio catalogue_build_linearity %.3f\n", lastBuild / firstBuild);
    std::printf("ratio catalogue_memory_per_server %.3f\n", perServerBytes / 2048);
    std::printf("ratio catalogue_longest_turn %.3f\n", longest / 100);
    return built ? 0 : 1;
}

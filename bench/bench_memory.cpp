// Memory of the program idle on its Connect page, signed in with the demo code and the server list and
// configurations loaded from a local fake backend, 10 s after the list arrived, against a minimal
// Qt Quick window with the same imports as main.qml that draws one text, one picture and one rectangle,
// after 10 s. Read for each: the peak resident set (VmHWM) and the anonymous memory (RssAnon, the heap
// and the renderer's buffers: what the process itself holds, beside the shared libraries). Then both
// again on the software path (QMLSCENE_DEVICE=softwarecontext for both). Each side runs as its own
// process in a fresh working directory; the sides alternate after a warm-up round and the figures are
// medians.

#include "core/appsettings.h"
#include "core/settingscipher.h"
#include "fakebackend.h"
#include "instancelock.h"
#include "ovpnconfigarchive.h"
#include "benchreference.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIdleMs = 10000;

struct Reading
{
    double peakMiB = 0;
    double anonMiB = 0;
};

// A field of a live process's status in KiB ("VmHWM", "RssAnon"), 0 when unreadable.
long statusKiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void waitFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Starts the process, waits until ready() holds (at most 60 s), then kIdleMs more; its reading (zero when none).
template<typename Ready>
Reading measure(const QString& program, const QStringList& args, const QString& workDir, bool software, Ready ready)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (software)
        env.insert(QStringLiteral("QMLSCENE_DEVICE"), QStringLiteral("softwarecontext"));
    else
        env.remove(QStringLiteral("QMLSCENE_DEVICE"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < 60000 && p.state() == QProcess::Running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!ready())
        return {};
    waitFor(kIdleMs);
    Reading reading;
    if (p.state() == QProcess::Running)
        reading = {statusKiB(p.processId(), "VmHWM") / 1024.0, statusKiB(p.processId(), "RssAnon") / 1024.0};
    p.kill();
    p.waitForFinished(5000);
    return reading;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0)
        return zvtest::runReferenceWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString program = zvtest::binDir() + "/zentrava-vpn";
    const QString self = QCoreApplication::applicationFilePath();
    const QString key = "bench-" + QUuid::createUuid().toString(QUuid::Id128);
    // The program derives the same key on this machine, so it reads the code stored here.
    if (!SettingsCipher::initCrypto()) {
        std::fprintf(stderr, "no settings key on this machine\n");
        return 1;
    }

    QTemporaryDir staging;
    QString error;
    const QByteArray archive = zvtest::makeConfigArchive(
        staging.path(),
        {{"Germany, Frankfurt", "client\nremote 127.0.0.1 1194\n"},
         {"Netherlands, Amsterdam", "client\nremote 127.0.0.1 1194\n"},
         {"France, Paris", "client\nremote 127.0.0.1 1194\n"}},
        &error);
    if (archive.isEmpty()) {
        std::fprintf(stderr, "cannot make the configuration archive: %s\n", qPrintable(error));
        return 1;
    }

    // Medians over the rounds: peak and anonymous memory of each side, then the software path's peaks.
    std::vector<double> oursPeak, refPeak, oursAnon, refAnon, oursSoft, refSoft;
    for (int round = 0; round <= rounds; ++round) {
        Reading sides[2][2]; // [software][program, reference]
        for (int software = 0; software < 2; ++software) {
            QTemporaryDir oursDir, refDir;
            zvtest::FakeBackend backend;
            backend.setConfigArchive(archive);
            if (!backend.start()) {
                std::fprintf(stderr, "cannot start the fake backend\n");
                return 1;
            }
            {
                const QString previous = QDir::currentPath();
                QDir::setCurrent(oursDir.path());
                AppSettings* s = AppSettings::instance();
                AppSettings::writeSetting("Service", "instanceKey", key);
                s->setBackendBaseAddress(backend.baseAddress());
                s->setObfuscationKey(QString(128, QLatin1Char('k')));
                s->setCode(QStringLiteral("202600001234"));
                AppSettings::writeSetting(QString(), QStringLiteral("isLogin"), true);
                QDir::setCurrent(previous);
            }
            const auto listed = [&] {
                return backend.countTo(QStringLiteral("/api/serverlist.php")) > 0
                       && backend.countTo(QStringLiteral("/api/vpn_get_config.php")) > 0;
            };
            sides[software][0] = measure(program, {}, oursDir.path(), software, listed);
            zvtest::removeInstanceLock(key);
            sides[software][1] = measure(self, {"--reference"}, refDir.path(), software, [] { return true; });
            for (const Reading& r : sides[software]) {
                if (r.peakMiB <= 0) {
                    std::fprintf(stderr, "no reading; is there a display?\n");
                    return 1;
                }
            }
        }
        std::printf("round %d program %.1f MiB (anonymous %.1f) reference %.1f MiB (anonymous %.1f); software path "
                    "program %.1f MiB reference %.1f MiB%s\n",
                    round, sides[0][0].peakMiB, sides[0][0].anonMiB, sides[0][1].peakMiB, sides[0][1].anonMiB,
                    sides[1][0].peakMiB, sides[1][1].peakMiB, round == 0 ? " (warm-up)" : "");
        std::fflush(stdout);
        if (round == 0)
            continue;
        oursPeak.push_back(sides[0][0].peakMiB);
        refPeak.push_back(sides[0][1].peakMiB);
        oursAnon.push_back(sides[0][0].anonMiB);
        refAnon.push_back(sides[0][1].anonMiB);
        oursSoft.push_back(sides[1][0].peakMiB);
        refSoft.push_back(sides[1][1].peakMiB);
    }
    using zvtest::median;
    std::printf("median peak resident program %.1f MiB reference %.1f MiB\n", median(oursPeak), median(refPeak));
    std::printf("median anonymous program %.1f MiB reference %.1f MiB\n", median(oursAnon), median(refAnon));
    std::printf("median peak resident on the software path program %.1f MiB reference %.1f MiB\n", median(oursSoft),
                median(refSoft));
    std::printf("ratio idle_memory %.3f\n", median(oursPeak) / median(refPeak));
    std::printf("ratio idle_anonymous_memory %.3f\n", median(oursAnon) / median(refAnon));
    std::printf("ratio idle_memory_software %.3f\n", median(oursSoft) / median(refSoft));
    return 0;
}

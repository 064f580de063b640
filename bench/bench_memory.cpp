// Peak resident memory (VmHWM) of the program idle on its Connect page, signed in with the demo code
// and the server list and configurations loaded from a local fake backend, 10 s after the list
// arrived, against a bare Qt Quick window with the same imports as main.qml after 10 s. Each side
// runs as its own process in a fresh working directory; the sides alternate after a warm-up round
// and the figures are medians. For scale it also prints the same bare window drawing one plain
// rectangle: on a software renderer the first thing drawn costs far more than an empty window.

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

// Peak resident set of a live process in KiB, 0 when unreadable.
long peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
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

// Starts the process, waits until ready() holds (at most 60 s), then kIdleMs more; its peak in KiB.
template<typename Ready>
long measure(const QString& program, const QStringList& args, const QString& workDir, Ready ready)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return 0;
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < 60000 && p.state() == QProcess::Running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!ready())
        return 0;
    waitFor(kIdleMs);
    const long kib = p.state() == QProcess::Running ? peakResidentKiB(p.processId()) : 0;
    p.kill();
    p.waitForFinished(5000);
    return kib;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0)
        return zvtest::runReferenceWindow(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--reference-drawn") == 0)
        return zvtest::runReferenceWindow(argc, argv, true);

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

    std::vector<double> ours, reference, drawn;
    for (int round = 0; round <= rounds; ++round) {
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
        const double a = measure(program, {}, oursDir.path(), listed) / 1024.0;
        zvtest::removeInstanceLock(key);
        const double b = measure(self, {"--reference"}, refDir.path(), [] { return true; }) / 1024.0;
        const double c = measure(self, {"--reference-drawn"}, refDir.path(), [] { return true; }) / 1024.0;
        if (a <= 0 || b <= 0 || c <= 0) {
            std::fprintf(stderr, "no reading (program %.1f MiB, reference %.1f MiB, one rectangle %.1f MiB); is there a display?\n",
                         a, b, c);
            return 1;
        }
        std::printf("round %d program %.1f MiB reference %.1f MiB one rectangle %.1f MiB%s\n", round, a, b, c,
                    round == 0 ? " (warm-up)" : "");
        if (round == 0)
            continue;
        ours.push_back(a);
        reference.push_back(b);
        drawn.push_back(c);
    }
    const double m1 = zvtest::median(ours), m2 = zvtest::median(reference), m3 = zvtest::median(drawn);
    std::printf("median peak resident program %.1f MiB reference %.1f MiB\n", m1, m2);
    std::printf("for scale: the reference drawing one rectangle %.1f MiB (%.3f of the bare reference)\n", m3, m3 / m2);
    std::printf("ratio idle_memory %.3f\n", m1 / m2);
    return 0;
}

// Cold start to the first drawn frame: the program against a bare QQmlApplicationEngine that loads a
// minimal window with the same imports as main.qml drawing one text, one picture and one rectangle
// (zvtest::runReferenceWindow), with the same scene graph. Runs alternate in one session after a warm-up round;
// each starts a fresh process in a fresh working directory. The first drawn frame is the first of Qt's
// render-loop timing lines (on stderr) that did render or swap: the very first line of the threaded loop
// comes before any GL context exists and draws nothing.

#include "core/appsettings.h"
#include "instancelock.h"
#include "benchreference.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// True for a render-loop timing line of a frame that drew: "... render=N, swap=M ..." with N or M above 0.
bool isDrawnFrame(const QByteArray& line)
{
    if (!line.contains("Frame rendered"))
        return false;
    const auto field = [&](const char* name) {
        const int at = line.indexOf(name);
        if (at < 0)
            return 0;
        int value = 0;
        for (int i = at + int(qstrlen(name)); i < line.size() && line.at(i) >= '0' && line.at(i) <= '9'; ++i)
            value = value * 10 + (line.at(i) - '0');
        return value;
    };
    return field("render=") > 0 || field("swap=") > 0;
}

// Milliseconds from starting the process to its first drawn frame; -1 when none came.
double timeToFirstFrame(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    // The timing lines come on stderr: wait on that channel, so each line is seen when it arrives.
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    QByteArray pending;
    while (ms < 0 && t.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
        if (!p.waitForReadyRead(1000))
            continue;
        const double now = t.nsecsElapsed() / 1e6;
        pending += p.readAllStandardError();
        int nl;
        while (ms < 0 && (nl = pending.indexOf('\n')) >= 0) {
            if (isDrawnFrame(pending.left(nl)))
                ms = now;
            pending.remove(0, nl + 1);
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0)
        return zvtest::runReferenceWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    const QString program = zvtest::binDir() + "/zentrava-vpn";
    const QString self = QCoreApplication::applicationFilePath();
    const QString key = "bench-" + QUuid::createUuid().toString(QUuid::Id128);

    std::vector<double> ours, reference;
    for (int i = 0; i < rounds + 1; ++i) {
        QTemporaryDir oursDir, refDir;
        {
            // The program's own settings file: its own instance key, so no running copy interferes.
            const QString previous = QDir::currentPath();
            QDir::setCurrent(oursDir.path());
            AppSettings::writeSetting("Service", "instanceKey", key);
            QDir::setCurrent(previous);
        }
        const double a = timeToFirstFrame(program, {}, oursDir.path());
        const double b = timeToFirstFrame(self, {"--reference"}, refDir.path());
        zvtest::removeInstanceLock(key);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "no first frame (program %.1f, reference %.1f); is there a display?\n", a, b);
            return 1;
        }
        if (i == 0)
            continue; // warm-up: file cache and font cache
        ours.push_back(a);
        reference.push_back(b);
        std::printf("round %d program %.1f ms reference %.1f ms\n", i, a, b);
    }
    const double m1 = zvtest::median(ours), m2 = zvtest::median(reference);
    std::printf("median program %.1f ms reference %.1f ms\n", m1, m2);
    std::printf("ratio cold_start %.3f\n", m1 / m2);
    return 0;
}

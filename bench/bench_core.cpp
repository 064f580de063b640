// Cold start to the first frame: the program against a bare QQmlApplicationEngine that loads an
// empty window with the same imports. Runs alternate in one session; each starts a fresh process
// in a fresh working directory. The first frame is Qt's own render-loop timing line on stderr.

#include "core/appsettings.h"
#include "instancelock.h"
#include "core/qmltypes.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* kReferenceQml = "import QtQuick 2.15\n"
                            "import QtQuick.Window 2.15\n"
                            "import RORAzo 1.0\n"
                            "Window { width: 291; height: 476; visible: true; title: \"Reference\" }\n";

int runReference(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    registerQmlTypes();
    QQmlApplicationEngine engine;
    engine.loadData(kReferenceQml);
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

// Milliseconds from starting the process to its first rendered frame; -1 when none came.
double timeToFirstFrame(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    QByteArray err;
    while (t.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
        if (err.contains("Frame rendered")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0)
        return runReference(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = 10;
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
    const double m1 = median(ours), m2 = median(reference);
    std::printf("median program %.1f ms reference %.1f ms\n", m1, m2);
    std::printf("ratio cold_start %.3f\n", m1 / m2);
    return 0;
}

// Cost of a machine-folder read-modify-write (lock file, read, parse, write, rename) against a plain
// atomic write of the same bytes.
#include "testenv.h"
#include "winapi/sim/machinestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr int kRounds = 400;

QJsonObject sampleDocument()
{
    // About the size of a registry file with a few dozen values.
    QJsonObject doc;
    for (int i = 0; i < 60; ++i)
        doc.insert(QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Service%1").arg(i),
                   QJsonObject{{QStringLiteral("Start"), i % 5}, {QStringLiteral("Type"), 32}});
    return doc;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    zvtest::TestWorkDir dir;
    const QJsonObject doc = sampleDocument();
    winapi::sim::MachineStore store(QStringLiteral("bench"));
    store.update([&](QJsonObject& d) {
        d = doc;
        return true;
    });

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        store.update([&](QJsonObject& d) {
            d.insert(QStringLiteral("round"), i);
            return true;
        });
    const qint64 ours = timer.nsecsElapsed();

    QJsonObject plain = doc;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) {
        plain.insert(QStringLiteral("round"), i);
        QSaveFile file(dir.filePath(QStringLiteral("plain.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(plain).toJson(QJsonDocument::Indented));
        file.commit();
    }
    const qint64 reference = timer.nsecsElapsed();

    std::printf("machine_store_write %.1f us per update, plain QSaveFile %.1f us per write\n",
                ours / 1000.0 / kRounds, reference / 1000.0 / kRounds);
    std::printf("ratio machine_store_write %.3f\n", double(ours) / double(reference));
    return 0;
}

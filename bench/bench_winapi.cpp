// Cost of a machine-folder read-modify-write (lock file, read, parse, write, rename) against the same
// atomic replace done plainly: write the same bytes to a temporary file and rename it over the old one,
// without a sync to disk, as the store does not sync either. The two sides alternate in batches after a
// warm-up batch of each; the figures are medians of the per-update means of the batches.
#include "benchreference.h"
#include "testenv.h"
#include "winapi/sim/machinestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBatches = 15;
constexpr int kPerBatch = 40;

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
    QJsonObject plain = doc;
    const QString temporary = dir.filePath(QStringLiteral("plain.json.new"));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray targetName = QFile::encodeName(dir.filePath(QStringLiteral("plain.json")));

    std::vector<double> ours, reference;
    QElapsedTimer timer;
    for (int batch = 0; batch <= kBatches; ++batch) {
        timer.start();
        for (int i = 0; i < kPerBatch; ++i)
            store.update([&](QJsonObject& d) {
                d.insert(QStringLiteral("round"), i);
                return true;
            });
        const double oursUs = timer.nsecsElapsed() / 1000.0 / kPerBatch;

        timer.start();
        for (int i = 0; i < kPerBatch; ++i) {
            plain.insert(QStringLiteral("round"), i);
            QFile file(temporary);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(QJsonDocument(plain).toJson(QJsonDocument::Indented));
            file.close();
            std::rename(temporaryName.constData(), targetName.constData());
        }
        const double refUs = timer.nsecsElapsed() / 1000.0 / kPerBatch;
        if (batch == 0)
            continue; // warm-up
        ours.push_back(oursUs);
        reference.push_back(refUs);
    }
    const double o = zvtest::median(ours), r = zvtest::median(reference);
    std::printf("machine_store_write median %.1f us per update, plain atomic replace without sync median %.1f us per write\n", o, r);
    std::printf("ratio machine_store_write %.3f\n", o / r);
    return 0;
}

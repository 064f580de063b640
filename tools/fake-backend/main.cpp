// The local backend for scripts/run: the fake backend's routes on 127.0.0.1, one line per request.
#include "fakebackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the backend routes on 127.0.0.1 from fixture files."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"), QStringLiteral("Folder of the fixture answers."),
                                            QStringLiteral("DIR"));
    const QCommandLineOption archiveOption(QStringLiteral("configs-zip"),
                                           QStringLiteral("Configuration archive served to a valid code."),
                                           QStringLiteral("FILE"));
    parser.addOptions({portOption, fixturesOption, archiveOption});
    // Handles --help and unknown options by itself and ends the program there, so the code below
    // sees only parsed options.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // Text that is not a number, a negative number or an empty value clears portOk. The upper
    // limit matters because of the later cast to quint16: 65536 would become 0 and quietly pick
    // any free port.
    if (!portOk || port > 65535) {
        err << "fake-backend: bad port " << parser.value(portOption) << Qt::endl;
        // Exit code 2 stands for a bad argument, 1 for a failure to listen.
        return 2;
    }

    zvtest::FakeBackend backend;
    if (parser.isSet(fixturesOption)) {
        const QFileInfo dir(parser.value(fixturesOption));
        if (!dir.isDir()) {
            err << "fake-backend: no fixture folder " << dir.filePath() << Qt::endl;
            return 2;
        }
        // Fixtures and archive are set before start(), so they are in place when the first request
        // comes. Absolute paths keep them independent of the working directory.
        backend.setFixturesDir(dir.absoluteFilePath());
    }
    if (parser.isSet(archiveOption))
        backend.setConfigArchiveFile(QFileInfo(parser.value(archiveOption)).absoluteFilePath());
    if (!backend.start(quint16(port))) {
        err << "fake-backend: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // The lambda holds out by reference, which works because out lives until exec() returns.
    QObject::connect(&backend, &zvtest::FakeBackend::requestServed, &app,
                     [&out](const zvtest::RecordedRequest& request) { out << request.maskedLine() << Qt::endl; });
    // With port 0 the system picks the port, so the address is taken from the backend and not from
    // the option. Qt::endl flushes, so a script reading the output gets the line at once.
    out << "listening on " << backend.baseAddress() << Qt::endl;
    return app.exec();
}

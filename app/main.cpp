#include "core/appsettings.h"
#include "application/qmltypes.h"
#include "core/settingscipher.h"
#include "core/singleinstanceguard.h"
#include "application/winappcore.h"

#include "winapi/kernel.h"
#include "winapi/window.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QNetworkConfigurationManager>
#include <QSslSocket>
#include <QTranslator>

#include <memory>
#include <thread>

Q_COREAPP_STARTUP_FUNCTION(registerQmlTypes)

namespace {

const QString kMainQml = QStringLiteral("qrc:/qml/main.qml");
const QString kWindowTitle = QStringLiteral("Zentrava VPN");

// Shows the crash window and returns only after it closes, by running an event loop of its own
// that ends when the QML engine emits quit. Code and address are passed as bare hexadecimal text,
// so 255 becomes "ff".
long crashFilter(const winapi::ExceptionRecord& record)
{
    const QString code = QString::number(record.exceptionCode, 16);
    const QString address = QString::number(record.exceptionAddress, 16);
    auto* engine = new QQmlApplicationEngine;
    // Set before load, so the page's bindings find both values when they are first evaluated.
    engine->rootContext()->setContextProperties(
        {{QStringLiteral("errCode"), code}, {QStringLiteral("errAdr"), address}});
    engine->load(QUrl(QStringLiteral("qrc:/qml/CrashWindow.qml")));
    auto* loop = new QEventLoop;
    QObject::connect(engine, &QQmlEngine::quit, loop, &QEventLoop::quit);
    loop->exec();
    delete loop;
    delete engine;
    return winapi::EXCEPTION_EXECUTE_HANDLER;
}

// The main window in the machine's window table, so that a second copy finds it by its title.
// Its messages show and raise the real window.
void enterMainWindow(QQuickWindow* window)
{
    // Becomes null when the window is destroyed, so a message arriving afterwards is answered with
    // 0 instead of touching a dead object.
    QPointer<QQuickWindow> guarded(window);
    const winapi::HWND hwnd = winapi::CreateWindowEx(
        0, QStringLiteral("Qt5QWindowIcon"), window->title(), winapi::WS_VISIBLE,
        [guarded](winapi::HWND, winapi::UINT message, winapi::WPARAM wParam, winapi::LPARAM) -> winapi::LRESULT {
            if (!guarded)
                return 0;
            if (message == winapi::WM_SHOWWINDOW) {
                // A nonzero wParam means the window is being shown, zero that it is being hidden.
                if (wParam) {
                    guarded->show();
                    guarded->raise();
                    guarded->requestActivate();
                } else {
                    guarded->hide();
                }
            } else if (message == winapi::WM_ACTIVATE) {
                guarded->raise();
                guarded->requestActivate();
            }
            return 0;
        });
    if (!hwnd) {
        qWarning() << "Unable to enter the main window in the window table -" << winapi::GetLastError();
        return;
    }
    QObject::connect(window, &QObject::destroyed, [hwnd] { winapi::DestroyWindow(hwnd); });
}

// Finds the window by title alone, so the title set in QML must equal kWindowTitle. When no entry
// matches, nothing happens.
void showRunningInstance()
{
    if (const winapi::HWND hwnd = winapi::FindWindow(QString(), kWindowTitle))
        winapi::ShowWindow(hwnd, winapi::SW_SHOW);
}

} // namespace

int main(int argc, char* argv[])
{
    winapi::SetUnhandledExceptionFilter(crashFilter);
    // Takes effect only if set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    auto app = std::make_unique<QApplication>(argc, argv);

    auto translator = std::make_unique<QTranslator>();
    const QString translations = QStringLiteral(":/translations");
    // Tries the system locale first, then English; if neither loads, the source texts stay in use.
    if (translator->load(QLocale(), QStringLiteral("zentrava"), QStringLiteral("_"), translations)
        || translator->load(QLocale(QLocale::English), QStringLiteral("zentrava"), QStringLiteral("_"), translations)) {
        qInfo() << "translation file loaded:" << translator->filePath();
        app->installTranslator(translator.get());
    }

    auto guard = std::make_unique<SingleInstanceGuard>(AppSettings::instanceKey());
    if (!guard->acquireInstance()) {
        // Whoever started it from a console hears why nothing opens.
        qWarning().noquote() << "Zentrava VPN is already running; showing its window.";
        showRunningInstance();
        guard.reset();
        translator.reset();
        app.reset();
        return 0;
    }

    // Loading the TLS library takes milliseconds that the first backend request would wait for
    // before the window is drawn; loaded (with the network bearer) beside the rest of the start, it is
    // ready by then.
    std::thread tlsLoader([] {
        QSslSocket::supportsSsl();
        QNetworkConfigurationManager bearer;
    });

    initOpenVpnPaths();
    SettingsCipher::initCrypto();

    winapi::OsVersionInfo os;
    // Both "7" and "SP" must occur, so "7 SP1" selects software rendering and "10" does not. Qt
    // Quick reads the variable when it sets up its scene graph, hence before the engine loads a
    // page.
    if (winapi::GetVersionEx(&os) && os.productVersion.contains(QLatin1Char('7'), Qt::CaseInsensitive)
        && os.productVersion.contains(QLatin1String("SP"), Qt::CaseInsensitive))
        qputenv("QMLSCENE_DEVICE", "softwarecontext");

    QCoreApplication::setApplicationVersion(QStringLiteral("2.5"));
    QCoreApplication::setApplicationName(QStringLiteral("Zentrava VPN"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zentrava VPN"));

    registerQmlPageTypes();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    registerImageProviders(engine.get());
    // Connected before load so the signal isn't missed, and queued so the handler runs inside
    // app->exec(), where exit(-1) can end the loop; before exec it would have no effect.
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, app.get(),
        [](QObject* object, const QUrl& url) {
            if (url.toString() != kMainQml)
                return;
            if (!object) {
                QCoreApplication::exit(-1);
                qDebug() << "QQmlApplicationEngine failed to create object for url\n" << url.toString();
            } else if (auto* window = qobject_cast<QQuickWindow*>(object)) {
                enterMainWindow(window);
            }
        },
        Qt::QueuedConnection);

    new WinAppCore(app.get());

    engine->load(QUrl(kMainQml));
    // Joined before the event loop starts; destroying a thread that is still joinable would
    // terminate the process.
    tlsLoader.join();
    const int result = app->exec();

    // The engine goes first, while the application its QML objects depend on still exists.
    engine.reset();
    guard.reset();
    translator.reset();
    app.reset();
    return result;
}

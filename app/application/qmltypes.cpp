#include "application/qmltypes.h"

#include "application/appcore.h"
#include "core/appsettings.h"
#include "account/codeinfo.h"
#include "connection/connection.h"
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/speedtest.h"
#include "connection/connectioncontroller.h"
#include "account/ipinfo.h"
#include "core/logswriter.h"
#include "backend/requestmanager.h"
#include "connection/rootprovider.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"
#include "account/testproxyserver.h"
#include "core/zentrava.h"
#include "shell/platformscreens.h"
#include "shell/qthelpers.h"
#include "shell/systemtray.h"
#include "shell/testtcpserver.h"
#include "shell/windowmaxsize.h"
#include "shell/windowscaler.h"
#include "split/bypassvpnmanager.h"
#include "split/winappiconprovider.h"
#include "shell/mipmapimageprovider.h"

#include <QApplication>

#include <QFile>
#include <QQmlEngine>
#include <qqml.h>

namespace {

constexpr const char* kModule = "RORAzo";

// The program owns every singleton; the engine must never delete one.
template<typename T>
QObject* owned(T* object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void registerQmlSingletonFile(const char* path, const char* uri, const char* name)
{
    // Pages that are not part of this build are simply not registered.
    const QString file = QString::fromLatin1(path);
    if (QFile::exists(QLatin1Char(':') + file.mid(4)))
        qmlRegisterSingletonType(QUrl(file), uri, 1, 0, name);
}

} // namespace

void registerQmlTypes()
{
    qmlRegisterSingletonType<AppCore>(kModule, 1, 0, "AppCore",
                                      [](QQmlEngine*, QJSEngine*) -> QObject* { return owned(AppCore::instance()); });
    qmlRegisterSingletonType<AppSettings>(kModule, 1, 0, "AppSettings", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(AppSettings::instance());
    });
    qmlRegisterSingletonType<LogsWriter>(kModule, 1, 0, "LogsWriter", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(LogsWriter::instance());
    });
    qmlRegisterSingletonType<RootProvider>(kModule, 1, 0, "RootProvider", [](QQmlEngine*, QJSEngine*) -> QObject* {
        static RootProvider provider;
        return owned(&provider);
    });
    qmlRegisterSingletonType<Speedtest>(kModule, 1, 0, "Speedtest", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(Speedtest::instance());
    });
    qmlRegisterSingletonType<SystemTray>(kModule, 1, 0, "SystemTray", [](QQmlEngine*, QJSEngine*) -> QObject* {
        // The tray is a widget: only a widget application has one.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? owned(SystemTray::instance()) : nullptr;
    });
    qmlRegisterSingletonType<RequestManager>(kModule, 1, 0, "RequestManager", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(RequestManager::instance());
    });
    qmlRegisterSingletonType<QtHelpers>(kModule, 1, 0, "QtHelpers", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(QtHelpers::instance());
    });
    qmlRegisterSingletonType<PlatformScreens>(kModule, 1, 0, "PlatformScreens", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(PlatformScreens::instance());
    });
    qmlRegisterSingletonType<WindowScaler>(kModule, 1, 0, "WindowScaler", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return owned(WindowScaler::instance());
    });
    qmlRegisterType<ConnectionController>(kModule, 1, 0, "ConnectionController");
    qmlRegisterType<ServersController>(kModule, 1, 0, "ServersController");
    qmlRegisterType<ServerModel>(kModule, 1, 0, "ServerModel");
    qmlRegisterType<TestProxyServer>(kModule, 1, 0, "TestProxyServer");
    qmlRegisterType<CodeInfo>(kModule, 1, 0, "CodeInfo");
    qmlRegisterType<IpInfo>(kModule, 1, 0, "IpInfo");
    // Objects the pages reach through controller properties.
    qRegisterMetaType<Connection*>("Connection*");
    qRegisterMetaType<CountryModel*>("CountryModel*");
    qRegisterMetaType<PingService*>("PingService*");
    qRegisterMetaType<SystemManager*>("SystemManager*");
    qmlRegisterType<WindowMaxSize>(kModule, 1, 0, "WindowMaxSize");
    qRegisterMetaType<TestTcpServer*>("TestTcpServer*");
    qRegisterMetaType<BypassVpnManager*>("BypassVpnManager*");
}

void registerQmlPageTypes()
{
    qmlRegisterUncreatableMetaObject(Zentrava::staticMetaObject, kModule, 1, 0, "Zentrava",
                                     QStringLiteral("ERROR: only enums"));
    qRegisterMetaType<Zentrava::ProxyType>("ProxyType");
    registerQmlSingletonFile("qrc:/qml/Notifier.qml", kModule, "Notifier");
    registerQmlSingletonFile("qrc:/qml/FontHelper.qml", kModule, "FontHelper");
    registerQmlSingletonFile("qrc:/qml/Constants.qml", "Constants", "Constants");
}

void registerImageProviders(QQmlEngine* engine)
{
    engine->addImageProvider(QStringLiteral("appicon"), new WinAppIconProvider);
    engine->addImageProvider(QStringLiteral("mipmapped"), new MipmapImageProvider);
}

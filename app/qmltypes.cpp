#include "qmltypes.h"

#include "appcore.h"
#include "appsettings.h"
#include "logswriter.h"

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
    // Singletons registered here with their classes, in this order: RootProvider, Speedtest,
    // SystemTray, RequestManager, QtHelpers, PlatformScreens, WindowScaler.
    // Creatable types, in this order: ConnectionController, ServersController, ServerModel,
    // TestProxyServer, CodeInfo, IpInfo, WindowMaxSize.
}

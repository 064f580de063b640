/*
 * Backs the application state with the settings file instead of with members. Getters read the
 * file anew on each call, and setters compare against what is stored, write, then signal, so a
 * repeated value causes neither a write nor a signal. The list of errors goes through a QSettings
 * object of its own because it is stored as an array. The VPN flag is the exception and stays in
 * memory.
 */
#include "core/appstate.h"

#include "core/appsettings.h"

#include <QSettings>

namespace {

const QString kNetwork = QStringLiteral("originalNetwork");
const QString kErrors = QStringLiteral("splitTunnelSupportErrors");

// Returns true only when something was written, which callers use to decide on the signal. A
// missing key compares as the default: with no stored MTU, setting 0 writes nothing, while setting
// 1500 writes and returns true.
template<typename T>
bool store(const QString& group, const QString& key, const T& defaultValue, const T& value)
{
    if (AppSettings::readSetting<T>(group, key, defaultValue) == value)
        return false;
    AppSettings::writeSetting(group, key, value);
    return true;
}

} // namespace

// Each property: the getter reads the file, the setter writes and signals only on change.
#define ZV_STATE_PROPERTY(Type, Param, name, Setter, group, defaultValue)                                          \
    Type AppState::name() const { return AppSettings::readSetting<Type>(group, QStringLiteral(#name), defaultValue); } \
    void AppState::Setter(Param value)                                                                              \
    {                                                                                                               \
        if (store<Type>(group, QStringLiteral(#name), defaultValue, value))                                         \
            emit name##Changed();                                                                                   \
    }

// The property name is also the key in the file, and the signal must be called name plus
// "Changed". Renaming a property therefore loses the value stored under the old key.
ZV_STATE_PROPERTY(QString, const QString&, originalGatewayIp, setOriginalGatewayIp, kNetwork, QString())
ZV_STATE_PROPERTY(QString, const QString&, originalInterface, setOriginalInterface, kNetwork, QString())
ZV_STATE_PROPERTY(QString, const QString&, originalInterfaceIp, setOriginalInterfaceIp, kNetwork, QString())
ZV_STATE_PROPERTY(QString, const QString&, originalInterfaceIp6, setOriginalInterfaceIp6, kNetwork, QString())
ZV_STATE_PROPERTY(QString, const QString&, originalGatewayIp6, setOriginalGatewayIp6, kNetwork, QString())
ZV_STATE_PROPERTY(QString, const QString&, tunnelDeviceLocalAddress, setTunnelDeviceLocalAddress,
                  QStringLiteral("tunnelDevice"), QString())
ZV_STATE_PROPERTY(quint32, quint32, originalInterfaceNetPrefix, setOriginalInterfaceNetPrefix, kNetwork, 0u)
ZV_STATE_PROPERTY(quint32, quint32, originalMtu, setOriginalMtu, kNetwork, 0u)
ZV_STATE_PROPERTY(quint32, quint32, originalMtu6, setOriginalMtu6, kNetwork, 0u)
ZV_STATE_PROPERTY(bool, bool, tapAdapterMissing, setTapAdapterMissing, QString(), false)

AppState::AppState(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<AppState::NetExtensionState>("AppState::NetExtensionState");
}

QStringList AppState::splitTunnelSupportErrors() const
{
    QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
    QStringList errors;
    // A missing array gives size 0, so the result is an empty list.
    const int size = settings.beginReadArray(kErrors);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        errors.append(settings.value(QStringLiteral("error")).toString());
    }
    settings.endArray();
    return errors;
}

void AppState::setSplitTunnelSupportErrors(const QStringList& errors)
{
    // The comparison includes order, so the same errors in another order count as a change.
    if (splitTunnelSupportErrors() == errors)
        return;
    {
        // The inner scope destroys the settings object, which writes out pending changes, before
        // the signal is emitted.
        QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
        // Removing the old array first keeps a shorter list from leaving stale entries: going from
        // three errors to one would otherwise leave the second and third in the file.
        settings.remove(kErrors);
        settings.beginWriteArray(kErrors, errors.size());
        for (int i = 0; i < errors.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("error"), errors.at(i));
        }
        settings.endArray();
    }
    emit splitTunnelSupportErrorsChanged();
}

void AppState::setVpnEnabled(bool value)
{
    if (m_vpnEnabled == value)
        return;
    m_vpnEnabled = value;
    emit vpnEnabledChanged();
}

AppState::NetExtensionState AppState::netExtensionState() const
{
    // A value that is not a number reads as the default, like a missing one.
    bool ok = false;
    // Read as text so that toInt can report failure: "2" gives Installed, while an empty or
    // non-numeric text gives NotInstalled.
    const int value = AppSettings::readSetting<QString>({}, QStringLiteral("netExtensionState"), QString()).toInt(&ok);
    return ok ? static_cast<NetExtensionState>(value) : NotInstalled;
}

void AppState::setNetExtensionState(NetExtensionState value)
{
    // Stored as a plain number, the form the getter parses; the default here has to match the
    // getter's fallback.
    if (store<int>({}, QStringLiteral("netExtensionState"), NotInstalled, value))
        emit netExtensionStateChanged();
}

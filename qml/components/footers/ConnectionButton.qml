import QtQuick 2.15
import RORAzo 1.0

// The big button of the Connect page, blocked until there is something to connect to.
BigButton {
    blocked: !AppCore.settingsContr.isLogin || !AppCore.settingsContr.isConfigs
             || !AppCore.servContr.isServers || !AppCore.servContr.currentServer
}

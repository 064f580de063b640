import QtQuick 2.15
import QtQuick.Controls 2.15
import RORAzo 1.0
import "../../parts"

SettingsPage {
    id: page
    objectName: "Autostart"
    headerIndex: 10
    focus: true
    Keys.onEscapePressed: page.back()
    // Rows store only the user's changes, not the values they open with.
    property bool ready: false
    readonly property string startServer: AppSettings.startServerByName()

    SettingsElement {
        id: runAtStartup
        objectName: "rowRunAtStartup"
        arrow: false
        tittle: qsTr("Run at startup")
        comment: qsTr("The application starts when the device is turned on")
        onCheckedChanged: if (page.ready) AppSettings.setAutostart(checked)
    }
    SettingsElement {
        id: lastUsed
        objectName: "rowLastUsed"
        arrow: false
        tittle: qsTr("Connect at application startup")
        comment: qsTr("Connect to last used server")
        onCheckedChanged: {
            if (!page.ready)
                return
            AppSettings.setConnectToLastUsedServer(checked)
            if (checked)
                startServerRow.checked = false
        }
    }
    SettingsElement {
        id: minimize
        objectName: "rowMinimize"
        arrow: false
        tittle: qsTr("Minimize after connecting")
        comment: qsTr("Do not show the screen of the running application")
        onCheckedChanged: if (page.ready) AppSettings.setMinimizeAfterConnection(checked)
    }
    SettingsElementDouble {
        id: startServerRow
        objectName: "rowStartServer"
        tittle: qsTr("Server select: ") + "<font color=\"#F5E494\">"
                + (page.startServer.length > 0 ? page.startServer : qsTr("optimal")) + "</font>"
        comment: qsTr("The server to which the application will connect automatically")
        onPressed: page.StackView.view.push("../SelectCountryAutostart.qml")
        onCheckedChanged: {
            if (!page.ready)
                return
            AppSettings.setConnectToStartServer(checked)
            if (checked)
                lastUsed.checked = false
        }
    }
    Component.onCompleted: {
        runAtStartup.checked = AppSettings.autostart()
        lastUsed.checked = AppSettings.getConnectToLastUsedServer()
        minimize.checked = AppSettings.getMinimizeAfterConnection()
        startServerRow.checked = AppSettings.getConnectToStartServer()
        ready = true
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"

// The servers of one country, by name or by ping; for connecting or for autostart.
Rectangle {
    id: page
    objectName: autostart ? "SelectServerAutostart" : "SelectServer"
    color: "#F0F7FB"
    property bool autostart: false
    property Item connectPage: null

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 2
        }
        Content {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "servers"
        }
        PreFooter {
            id: sort
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "sort"
            currLoadLayout: 0
        }
    }
    Component.onCompleted: AppCore.servContr.selectedServers.sortMode = ServerModel.ByNames
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: sort.childLayout
        function onPressed() { AppCore.servContr.selectedServers.sortMode = sort.childLayout.currLayout }
    }
    Connections {
        target: content.childLayout
        function onSelectserver(id) {
            AppCore.servContr.serverSelected(id)
            var view = page.StackView.view
            if (page.autostart) {
                AppSettings.setStartServerByName(AppCore.servContr.selectedCountry)
                AppSettings.setStartServerCode("")
                AppSettings.setStartServerID(id)
                var target = view.find(function(item) { return item.objectName === "Autostart" })
                view.pop(target ? target : null)
                return
            }
            AppSettings.setLastUsedServerId(id)
            AppSettings.setLastUsedServerCode("")
            if (page.connectPage)
                page.connectPage.connectProcess()
            view.pop(null)
        }
    }
}

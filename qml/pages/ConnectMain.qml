import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import Constants 1.0
import "../components"
import "../components/footers"

// Status page of the connect stack.
Item {
    id: page
    objectName: "connect_Main"
    property Item connectPage: null
    readonly property int status: AppCore.connectContr.status
    readonly property bool isVisiblePage: StackView.status === StackView.Active

    function openServerChoice() {
        page.StackView.view.push("SelectCountry.qml", { connectPage: page.connectPage })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "main"
        }
        Content {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "content"
            currLoadLayout: page.status === ConnectionController.Disconnected ? 3
                          : page.status === ConnectionController.Connected ? 7 : 13
        }
        PreFooter {
            id: strip
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "serv"
        }
    }
    Connections {
        target: header.childLayout
        function onGoSettings() {
            if (page.connectPage)
                page.connectPage.StackView.view.push("settings/SettingsMain.qml")
        }
        function onInfoPressed() {
            if (drawerLoader.item)
                drawerLoader.item.open()
        }
    }
    Connections {
        target: strip.childLayout
        function onPressed() { page.openServerChoice() }
        function onSelectServer(id) {
            if (AppCore.servContr.isLastServerSame(id) && page.status !== ConnectionController.Disconnected)
                return
            AppCore.servContr.serverSelected(id)
            AppSettings.setLastUsedServerId(id)
            AppSettings.setLastUsedServerCode("")
            if (page.connectPage)
                page.connectPage.connectProcess()
        }
    }
    Connections {
        target: AppCore.testServer ? AppCore.testServer : null
        ignoreUnknownSignals: true
        function onToQMLTcpSocketSelectedServerPushed() { page.openServerChoice() }
    }
    Loader {
        id: drawerLoader
        active: page.isVisiblePage
        sourceComponent: Drawer {
            id: drawer
            objectName: "paramsDrawer"
            parent: Overlay.overlay
            edge: Qt.RightEdge
            width: 0.8 * (parent ? parent.width : 0)
            height: parent ? parent.height : 0
            modal: true
            background: Rectangle { color: "#263B47" }
            StackView {
                id: drawerStack
                anchors.fill: parent
                initialItem: Params { drawer: drawer }
            }
        }
    }
}

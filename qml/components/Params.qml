import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "headers"
import "../parts"

// Connection parameters, first page of the drawer.
Item {
    id: page
    objectName: "paramsPage"
    property var drawer: null
    readonly property bool connected: AppCore.connectContr.status === ConnectionController.Connected
    readonly property var ipInfo: AppCore.settingsContr.ipInfo
    readonly property var server: AppCore.servContr.currentServer
    property bool checkingIp: false

    // The controller counts in units of 100000 bytes; show megabytes (10^6 bytes).
    function trafficText(index) {
        var list = AppCore.connectContr.bytesInOut
        if (!list || list.length <= index || !(list[index] > 0))
            return qsTr("Unknown")
        return (list[index] / 10).toFixed(1) + " " + qsTr("mb")
    }
    readonly property string ipText: {
        if (!ipInfo || ipInfo.state === IpInfo.NotAvailable)
            return qsTr("not available")
        if (ipInfo.state === IpInfo.Checking)
            return qsTr("Check in progress...")
        return ipInfo.ip
    }

    TimeOfConnected { id: uptime }
    Timer {
        id: checkTimer
        interval: 2000
        onTriggered: page.checkingIp = false
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        BackInfo {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: 19
            whiteText: true
            onPressed: if (page.drawer) page.drawer.close()
        }
        ZTText {
            objectName: "paramsNotConnected"
            Layout.fillWidth: true
            Layout.margins: Constants.margins
            visible: !page.connected
            color: "white"
            text: qsTr("Connect the application in order to see information about your connection here")
        }
        GridLayout {
            objectName: "paramsGrid"
            visible: page.connected
            Layout.fillWidth: true
            Layout.margins: Constants.margins
            columns: 2
            rowSpacing: Constants.spacing
            Repeater {
                model: [
                    [qsTr("Uptime"), uptime.timeText, "#F5E494"],
                    [qsTr("Country"), AppCore.servContr.selectedCountry, "#F5E494"],
                    [qsTr("City"), AppCore.servContr.selectedServer, "#F5E494"],
                    [qsTr("Sended"), page.trafficText(0), "#F5E494"],
                    [qsTr("Received"), page.trafficText(1), "#F5E494"],
                    [qsTr("IP-address"), page.ipText,
                     !page.ipInfo || page.ipInfo.state === IpInfo.NotAvailable ? "#FEC4D4" : "#F5E494"]
                ]
                delegate: Item {
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    implicitHeight: valueText.implicitHeight
                    Text {
                        anchors.left: parent.left
                        text: modelData[0]
                        color: "white"
                        font.family: FontHelper.robotoRegular.name
                        font.pixelSize: Constants.firstSpecialFontSize
                    }
                    Text {
                        id: valueText
                        objectName: "param_" + index
                        anchors.right: parent.right
                        text: modelData[1]
                        color: modelData[2]
                        font.family: FontHelper.robotoRegular.name
                        font.pixelSize: Constants.firstSpecialFontSize
                    }
                }
            }
        }
        Column {
            visible: page.connected
            Layout.fillWidth: true
            Repeater {
                model: 4
                delegate: Column {
                    width: parent.width
                    Line { color: "#67757E" }
                    Item {
                        width: parent.width
                        height: 3 * Constants.uiSecondButtonSize
                        readonly property bool favourite: page.server ? page.server.isFavourite : false
                        Image {
                            id: actionIcon
                            anchors.left: parent.left
                            anchors.leftMargin: Constants.margins
                            anchors.verticalCenter: parent.verticalCenter
                            width: Constants.uiFirstButtonSize
                            height: width
                            sourceSize: Qt.size(width * 2, height * 2)
                            source: "qrc:/images/ui/" + [parent.favourite ? "ic_heart_fill.svg" : "ic_heart.svg",
                                                         "ic_copy.svg", "ic_check_ip.svg", "ic_select_ip.svg"][index]
                        }
                        Text {
                            anchors.left: actionIcon.right
                            anchors.leftMargin: Constants.spacing2x
                            anchors.verticalCenter: parent.verticalCenter
                            color: "white"
                            font.family: FontHelper.robotoRegular.name
                            font.pixelSize: Constants.firstSpecialFontSize
                            text: [parent.favourite ? qsTr("Remove from favourites") : qsTr("Save in favorites"),
                                   qsTr("Copy IP-address"), qsTr("Check IP-address"), qsTr("Select IP-address")][index]
                        }
                        LoadingIndicator {
                            anchors.right: parent.right
                            anchors.rightMargin: Constants.margins
                            anchors.verticalCenter: parent.verticalCenter
                            width: Constants.uiFirstButtonSize
                            height: width
                            visible: index === 2 && page.checkingIp
                            running: visible
                        }
                        WavedMouseArea {
                            objectName: "paramsAction_" + index
                            anchors.fill: parent
                            color: Qt.rgba(1, 1, 1, 0.05)
                            onClicked: page.action(index)
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }

    function action(index) {
        switch (index) {
        case 0:
            if (server)
                server.isFavourite = !server.isFavourite
            break
        case 1:
            if (ipInfo)
                AppCore.settingsContr.copyTextToClipboard(ipInfo.ip)
            Notifier.show(qsTr("IP address was copied to clipboard"))
            break
        case 2:
            AppCore.settingsContr.updateIP()
            checkingIp = true
            checkTimer.restart()
            break
        case 3:
            page.StackView.view.push("IPList.qml")
            break
        }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "headers"
import "../parts"

// Choice of the exit address, second page of the drawer.
Item {
    id: page
    objectName: "ipListPage"
    readonly property bool authorized: AppCore.settingsContr.authorized === true
    readonly property var server: AppCore.servContr.currentServer
    readonly property var rows: {
        var list = []
        var pub = server && server.publicIPList ? server.publicIPList : []
        for (var i = 0; i < pub.length; ++i)
            list.push({ ip: pub[i], priv: false })
        var priv = AppCore.settingsContr.privateIps || []
        for (var j = 0; j < priv.length; ++j)
            list.push({ ip: priv[j], priv: true })
        return list
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        BackInfo {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: 20
            whiteText: true
            onPressed: page.StackView.view.pop()
        }
        Column {
            visible: !page.authorized
            Layout.fillWidth: true
            Layout.margins: Constants.margins
            spacing: Constants.spacing2x
            ZTText {
                objectName: "ipListWaiting"
                color: "white"
                text: qsTr("Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.")
            }
            LoadingIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: !page.authorized
            }
        }
        ListView {
            id: list
            visible: page.authorized
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.rows
            delegate: Item {
                width: list.width
                height: 3 * Constants.uiSecondButtonSize
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Constants.margins
                    anchors.verticalCenter: parent.verticalCenter
                    color: "white"
                    font.family: FontHelper.robotoRegular.name
                    font.pixelSize: Constants.firstSpecialFontSize
                    text: modelData.ip + (modelData.priv ? " [P]" : "")
                }
                Image {
                    anchors.right: parent.right
                    anchors.rightMargin: Constants.margins
                    anchors.verticalCenter: parent.verticalCenter
                    width: Constants.uiFirstButtonSize
                    height: width
                    sourceSize: Qt.size(width * 2, height * 2)
                    source: modelData.ip === AppCore.settingsContr.currentSelectedIP
                            ? "qrc:/images/ui/ic_check_yes_yellow.png" : "qrc:/images/ui/ic_check_no.svg"
                }
                WavedMouseArea {
                    anchors.fill: parent
                    color: Qt.rgba(1, 1, 1, 0.05)
                    onClicked: {
                        wait.open()
                        AppCore.settingsContr.setCurrentIP(modelData.ip)
                    }
                }
            }
        }
        Item { Layout.fillHeight: !page.authorized }
    }
    Popup {
        id: wait
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "#CC263B47" }
        Column {
            anchors.centerIn: parent
            spacing: Constants.spacing2x
            LoadingIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 50
                height: 50
                running: wait.visible
            }
            Text {
                color: "white"
                font.family: FontHelper.robotoRegular.name
                font.pixelSize: Constants.firstFontSize
                text: qsTr("Please wait...")
            }
        }
    }
    Connections {
        target: AppCore.settingsContr
        ignoreUnknownSignals: true
        function onChangeIPCompleted() { wait.close() }
    }
    Connections {
        target: AppCore.connectContr
        function onConnected() { wait.close() }
    }
}

import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0

// One server row: code tile, name, latency line and signal picture.
Rectangle {
    id: row
    property int serverId: -1
    property int number: 0
    property string name: ""
    property string isocode: ""
    property var ping: null
    property int signalStrength: 0
    property bool demo: false
    property bool isDown: false
    property alias area: rowArea
    width: parent ? parent.width : 0
    implicitHeight: 2 * Constants.uiSecondButtonSize + 2 * Constants.spacing2x
    color: rowArea.containsMouse ? "#DBEEF7" : "transparent"

    readonly property bool pinging: AppCore.servContr.pingService.running
    readonly property real average: ping ? ping.average : 0

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: 3.4 * Constants.uiSecondButtonSize
        height: 1.8 * Constants.uiSecondButtonSize
        radius: Constants.baseRadius
        color: "#6F8589"
        border.color: "#FEB950"
        border.width: row.demo ? 3 : 0
        ZTText {
            anchors.centerIn: parent
            width: parent.width - 4
            color: "white"
            font.pixelSize: Constants.thirdFontSize
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: row.isocode + " " + (row.demo ? row.number : row.serverId)
        }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: Constants.spacing2x
        anchors.right: signal.left
        anchors.rightMargin: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        ZTText {
            objectName: "serverName"
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            text: row.name
        }
        ZTText {
            objectName: "serverPing"
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: Constants.thirdFontSize
            color: "#6F8589"
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            visible: text.length > 0
            text: row.pinging ? qsTr("Ping in progress...")
                : row.average > 0 ? qsTr("average - %1ms, min - %2ms, max - %3ms").arg(Math.round(row.ping.average)).arg(row.ping.minimum).arg(row.ping.maximum)
                : ""
        }
    }
    Image {
        id: signal
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiFirstButtonSize
        height: width
        source: "qrc:/images/ui/ic_signal_" + Math.max(0, Math.min(3, row.signalStrength)) + ".svg"
        sourceSize: Qt.size(width * 2, height * 2)
    }
    MouseArea {
        id: rowArea
        objectName: "serverRow_" + row.number
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
    }
}

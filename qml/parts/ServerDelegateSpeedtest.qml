import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0

// One row of the speed test: tile, name, latency and the refresh button.
Rectangle {
    id: row
    property int serverId: -1
    property string name: ""
    property string isocode: ""
    property var ping: null
    property bool demo: false
    // Waiting in or going through the test.
    property bool busy: Speedtest.isInQueue(serverId)
    width: parent ? parent.width : 0
    implicitHeight: 2 * Constants.uiSecondButtonSize + 2 * Constants.spacing2x
    color: "transparent"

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
            text: row.isocode + " " + row.serverId
        }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: Constants.spacing2x
        anchors.right: refresh.left
        anchors.rightMargin: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        ZTText {
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            text: row.name
        }
        ZTText {
            objectName: "speedtestPing_" + row.serverId
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: Constants.thirdFontSize
            color: "#6F8589"
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: qsTr("average - %1ms, min - %2ms, max - %3ms")
                    .arg(row.ping ? Math.round(row.ping.average) : 0)
                    .arg(row.ping ? row.ping.minimum : 0)
                    .arg(row.ping ? row.ping.maximum : 0)
        }
    }
    Image {
        id: refresh
        objectName: "refresh_" + row.serverId
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiFirstButtonSize
        height: width
        source: "qrc:/images/ui/ic_refresh_black.svg"
        sourceSize: Qt.size(width * 2, height * 2)
        opacity: row.busy ? 0.5 : 1
        RotationAnimation on rotation {
            running: row.busy
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 3000
            onStopped: refresh.rotation = 0
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            enabled: !row.busy
            cursorShape: Qt.PointingHandCursor
            onClicked: Speedtest.addToQueue(row.serverId)
        }
    }
    Connections {
        target: Speedtest
        function onStateChanged() { if (Speedtest.state === Speedtest.Paused) row.busy = false }
        function onTestIterationEnded(id) { if (id === row.serverId) row.busy = false }
    }
}

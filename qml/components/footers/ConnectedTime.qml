import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"
import ".."

Item {
    id: line
    property int currLayout: 0
    property bool showTime: true
    readonly property bool disconnected: AppCore.connectContr.status === ConnectionController.Disconnected
    readonly property string lineText: {
        if ((AppCore.servContr.state === ServersController.Optimal || disconnected) && !showTime)
            return qsTr("Optimal server") + ": " + AppCore.servContr.selectedCountry + " " + AppCore.servContr.selectedServer
        return clock.timeText
    }
    width: parent ? parent.width : 0
    implicitHeight: label.implicitHeight + 2 * Constants.spacing

    TimeOfConnected { id: clock }
    Timer {
        interval: 3000
        repeat: true
        running: line.disconnected
        onTriggered: if (AppSettings.showOptimalServer) line.showTime = !line.showTime
        onRunningChanged: if (!running) line.showTime = true
    }
    ZTText {
        id: label
        objectName: "connectedTime"
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: Constants.thirdFontSize
        font.weight: Font.Medium
        color: "#6F8589"
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        text: line.lineText
    }
}

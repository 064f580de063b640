import QtQuick 2.15
import RORAzo 1.0

// Connection time text. Hours are shown whole, also beyond a day.
Timer {
    id: clock
    property string timeText: notConnectedText
    property int counter: 0
    property bool ticked: false
    readonly property string notConnectedText: qsTr("VPN not connected")
    readonly property bool connected: AppCore.connectContr.status === ConnectionController.Connected

    interval: 1000
    repeat: true
    running: connected
    triggeredOnStart: true

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    function format(seconds) {
        var h = Math.floor(seconds / 3600)
        var m = Math.floor((seconds % 3600) / 60)
        var s = seconds % 60
        return pad(h) + ":" + pad(m) + ":" + pad(s)
    }

    onRunningChanged: {
        if (running) {
            ticked = false
            counter = Math.max(0, AppCore.connectContr.secondsFromStart)
        } else {
            timeText = notConnectedText
            counter = 0
            ticked = false
        }
    }
    onTriggered: {
        if (!ticked)
            counter = Math.max(0, AppCore.connectContr.secondsFromStart)
        ticked = true
        timeText = format(counter)
        counter += 1
    }
    Component.onCompleted: if (running) counter = Math.max(0, AppCore.connectContr.secondsFromStart)
}

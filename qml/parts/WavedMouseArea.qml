import QtQuick 2.15

MouseArea {
    id: area
    property color color: Qt.rgba(0, 0, 0, 0.1)
    hoverEnabled: true
    clip: true
    cursorShape: Qt.PointingHandCursor

    Rectangle {
        anchors.fill: parent
        color: area.color
        visible: area.containsMouse
    }
    Rectangle {
        id: ripple
        width: 0
        height: width
        radius: width / 2
        color: area.color
        opacity: 0
    }
    ParallelAnimation {
        id: rippleAnim
        NumberAnimation { target: ripple; property: "width"; from: 0; to: 2 * Math.max(area.width, area.height); duration: 400 }
        NumberAnimation { target: ripple; property: "opacity"; from: 1; to: 0; duration: 400 }
    }
    onPressed: {
        var px = mouse.x, py = mouse.y
        ripple.x = Qt.binding(function() { return px - ripple.width / 2 })
        ripple.y = Qt.binding(function() { return py - ripple.height / 2 })
        rippleAnim.restart()
    }
}

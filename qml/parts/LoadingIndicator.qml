import QtQuick 2.15
import QtQuick.Controls 2.15

BusyIndicator {
    id: control
    property int ballsCount: 6
    implicitWidth: 32
    implicitHeight: 32
    contentItem: Item {
        id: ring
        visible: control.running
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 3000
            loops: Animation.Infinite
            running: control.running && control.visible
        }
        Repeater {
            model: control.ballsCount
            Rectangle {
                readonly property real angle: index * 2 * Math.PI / control.ballsCount
                readonly property real r: Math.min(ring.width, ring.height) / 2 - width / 2
                width: Math.max(3, Math.min(ring.width, ring.height) / 5)
                height: width
                radius: width / 2
                color: "#FFAE46"
                x: ring.width / 2 + r * Math.cos(angle) - width / 2
                y: ring.height / 2 + r * Math.sin(angle) - height / 2
            }
        }
    }
}

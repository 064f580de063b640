pragma Singleton
import QtQuick 2.15
import QtQuick.Controls 2.15

// Toast; the main window parents it to its overlay so it shows above everything.
// It is part of the module RORAzo and so imports neither it nor Constants (that
// would be an import cycle); the main window hands it the sizes instead.
ToolTip {
    id: toast
    property int fontSize: 11
    property real radius: 4.5
    timeout: 5000
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height * 3 / 4 : 0
    padding: 11
    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 200 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 200 } }

    contentItem: Text {
        objectName: "notifierText"
        text: toast.text
        font.family: "Roboto"
        font.pixelSize: toast.fontSize
        color: "#263B47"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    background: Item {
        // The soft shadow as rings of faint rectangles, darkest near the edge: a graphics effect would
        // make an OpenGL context even where the window draws in software.
        Repeater {
            model: 5
            Rectangle {
                anchors.fill: parent
                anchors.margins: -2 * (index + 1)
                anchors.topMargin: -2 * (index + 1) + 2
                anchors.bottomMargin: -2 * (index + 1) - 2
                radius: toast.radius + 2 * (index + 1)
                color: Qt.rgba(0, 0, 0, 0.05)
            }
        }
        Rectangle {
            id: toastBack
            anchors.fill: parent
            color: "white"
            radius: toast.radius
        }
    }
}

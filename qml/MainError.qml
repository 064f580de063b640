import QtQuick 2.15
import QtQuick.Window 2.15
import Constants 1.0
import "parts"

// Base of the connection error windows and of the crash window.
Window {
    id: errorWindow
    property string text: ""
    property string yes: qsTr("OK")
    property string no: qsTr("Cancel")
    property bool infoDialog: false
    signal accepted()
    signal rejected()

    width: 300
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "#F0F7FB"
    visible: true

    Column {
        id: content
        width: parent.width
        padding: Constants.margins
        spacing: Constants.spacing2x

        Text {
            objectName: "errorText"
            width: content.width - 2 * Constants.margins
            text: errorWindow.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: "Roboto"
            font.pointSize: Math.max(1, Constants.thirdFontSize)
            color: "#263B47"
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: Constants.margins
            spacing: Constants.spacing
            ZTButton {
                objectName: "errorYes"
                width: 100
                text: errorWindow.yes
                onClicked: errorWindow.accepted()
            }
            ZTButton {
                objectName: "errorNo"
                width: 100
                visible: !errorWindow.infoDialog
                currColScheme: colScheme.white
                text: errorWindow.no
                onClicked: errorWindow.rejected()
            }
        }
    }
}

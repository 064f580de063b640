import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0

// A settings row with an arrow and a switch: the switch flips, the rest of the row opens.
Item {
    id: element
    property string tittle: ""
    property string comment: ""
    property bool disabled: false
    property alias checked: toggle.checked
    signal pressed()

    enabled: !disabled
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 2 * Constants.spacing
    width: parent ? parent.width : implicitWidth

    WavedMouseArea {
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.05)
        onClicked: element.pressed()
    }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: arrowImage.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: element.tittle
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
            color: element.disabled ? "#67757E" : "white"
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: element.comment
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.thirdFontSize
            color: element.disabled ? "#67757E" : "#BAD4ED"
            wrapMode: Text.WordWrap
        }
    }
    Image {
        id: arrowImage
        anchors.right: toggle.left
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiSecondButtonSize
        height: width
        source: "qrc:/images/ui/ic_arrow_right_white.svg"
        sourceSize: Qt.size(width * 2, height * 2)
    }
    Switch {
        id: toggle
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
    }
}

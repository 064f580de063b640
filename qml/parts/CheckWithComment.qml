import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0

CheckDelegate {
    id: control
    property string comment: ""
    property color textColor: "white"
    property color commentColor: "#BAD4ED"
    property color indicatorColor: "#F5E494"
    hoverEnabled: true

    contentItem: Column {
        spacing: 2
        rightPadding: control.indicator.width + control.spacing
        Text {
            width: parent.width - parent.rightPadding
            text: control.text
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
            color: control.textColor
            elide: Text.ElideRight
        }
        Text {
            width: parent.width - parent.rightPadding
            visible: text.length > 0
            text: control.comment
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.thirdFontSize
            color: control.commentColor
            wrapMode: Text.WordWrap
        }
    }
    indicator: Rectangle {
        implicitWidth: Constants.uiFirstButtonSize
        implicitHeight: Constants.uiFirstButtonSize
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        radius: width / 2
        color: "transparent"
        border.color: control.indicatorColor
        border.width: 2
        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            radius: width / 2
            color: control.indicatorColor
            visible: control.checked
        }
    }
    background: Rectangle { color: control.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent" }
}

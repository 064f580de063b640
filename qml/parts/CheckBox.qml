import QtQuick 2.15
import QtQuick.Controls 2.15 as T
import QtQuick.Shapes 1.15
import Constants 1.0

T.CheckBox {
    id: control
    property color indicatorRectColor: "#1C98D7"
    property color indicatorMarkColor: "#263B47"

    indicator: Rectangle {
        implicitWidth: Constants.uiFirstButtonSize
        implicitHeight: Constants.uiFirstButtonSize
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 2
        color: control.checked ? control.indicatorRectColor : "transparent"
        border.color: control.indicatorRectColor
        border.width: 2
        Shape {
            id: mark
            anchors.fill: parent
            opacity: control.checked ? 1 : 0
            scale: control.checked ? 1 : 0.3
            Behavior on opacity { NumberAnimation { duration: 150 } }
            Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutBack } }
            ShapePath {
                strokeColor: control.indicatorMarkColor
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: mark.width * 0.22; startY: mark.height * 0.52
                PathLine { x: mark.width * 0.42; y: mark.height * 0.72 }
                PathLine { x: mark.width * 0.78; y: mark.height * 0.3 }
            }
        }
    }
}

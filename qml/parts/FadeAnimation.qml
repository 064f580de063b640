import QtQuick 2.15

// For a text change: shrink away, swap the value, grow back.
SequentialAnimation {
    id: fade
    property QtObject target
    property string targetProperty: "text"
    property var value

    NumberAnimation { target: fade.target; property: "scale"; to: 0; duration: 150 }
    PropertyAction { target: fade.target; property: fade.targetProperty; value: fade.value }
    NumberAnimation { target: fade.target; property: "scale"; to: 1; duration: 150 }
}

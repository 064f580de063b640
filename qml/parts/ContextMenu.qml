import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0

Menu {
    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 150 } }
    background: Rectangle {
        implicitWidth: 120
        color: "#FAFAFA"
        radius: Constants.baseRadius
        border.color: "#BAD4ED"
    }
}

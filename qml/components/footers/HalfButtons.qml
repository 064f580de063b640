import QtQuick 2.15
import Constants 1.0
import "../../parts"

Column {
    id: footer
    property int currLayout: 0
    property int page: 0
    readonly property var leftCaptions: [qsTr("Skip"), qsTr("Back")]
    readonly property var rightCaptions: [qsTr("Next"), qsTr("Start")]
    signal boardChange(int index)

    width: parent ? parent.width : 0
    topPadding: Constants.margins
    bottomPadding: Constants.margins
    spacing: Constants.margins

    Row {
        x: Constants.margins
        spacing: Constants.spacing
        readonly property real buttonWidth: (footer.width - 2 * Constants.margins - spacing) / 2
        ZTButton {
            objectName: "leftButton"
            width: parent.buttonWidth
            currColScheme: colScheme.white
            text: footer.page === 0 ? footer.leftCaptions[0] : footer.leftCaptions[1]
            onClicked: footer.boardChange(footer.page - 1)
        }
        ZTButton {
            objectName: "rightButton"
            width: parent.buttonWidth
            text: footer.page === 2 ? footer.rightCaptions[1] : footer.rightCaptions[0]
            onClicked: footer.boardChange(footer.page + 1)
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: 3
            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: index === footer.page ? "#1C98D7" : "#C0C3CC"
                Behavior on color { ColorAnimation { duration: 200 } }
            }
        }
    }
}

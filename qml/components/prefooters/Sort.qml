import QtQuick 2.15
import Constants 1.0
import "../../parts"

Rectangle {
    id: row
    property int currLayout: 0
    signal pressed()
    readonly property var orders: [qsTr("by name"), qsTr("ping")]
    color: "#FAFAFA"
    width: parent ? parent.width : 0
    implicitHeight: 2.5 * Constants.uiSecondButtonSize

    Image {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiSecondButtonSize
        height: width
        source: "qrc:/images/ui/ic_sort.svg"
        sourceSize: Qt.size(width * 2, height * 2)
    }
    ZTText {
        anchors.left: icon.right
        anchors.leftMargin: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        font.pixelSize: Constants.secondaryFontSize
        text: qsTr("Sort")
    }
    ZTText {
        objectName: "sortOrder"
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        font.pixelSize: Constants.secondaryFontSize
        color: "#1C98D7"
        text: row.orders[row.currLayout] || ""
    }
    WavedMouseArea {
        anchors.fill: parent
        onClicked: {
            row.currLayout = (row.currLayout + 1) % 2
            row.pressed()
        }
    }
}

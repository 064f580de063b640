import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

Rectangle {
    id: row
    property int currLayout: 0
    property bool loading: false
    property alias area: clickArea
    readonly property var texts: [qsTr("I forgot the code"), qsTr("Contact support"),
                                  qsTr("I have no code"), qsTr("Update purchase history")]
    color: "#FAFAFA"
    width: parent ? parent.width : 0
    implicitHeight: 3 * Constants.uiSecondButtonSize

    ZTText {
        anchors.left: parent.left
        anchors.right: indicator.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: undefined
        horizontalAlignment: Text.AlignLeft
        text: row.texts[row.currLayout] || ""
    }
    LoadingIndicator {
        id: indicator
        anchors.right: arrow.left
        anchors.verticalCenter: parent.verticalCenter
        width: row.loading ? Constants.uiFirstButtonSize : 0
        height: Constants.uiFirstButtonSize
        running: row.loading
        visible: row.loading
    }
    Image {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiSecondButtonSize
        height: width
        source: "qrc:/images/ui/ic_arrow_right.svg"
        sourceSize: Qt.size(width * 2, height * 2)
    }
    WavedMouseArea {
        id: clickArea
        anchors.fill: parent
    }
}

import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

Rectangle {
    id: row
    property int currLayout: 0
    property bool makeRed: false
    property bool rightButton: false
    property bool loading: false
    property bool blocked: false
    property alias textField: field
    property alias currentText: field.text
    property alias area: sendArea
    signal pressed(string text)
    signal errorHappen()

    readonly property var placeholders: [qsTr("Enter code"), qsTr("Enter e-mail"), qsTr("Search"), qsTr("Enter your message")]
    readonly property var icons: ["ic_round_code.svg", "ic_round_code.svg", "ic_search.svg", "ic_round_code.svg"]

    color: "#FAFAFA"
    width: parent ? parent.width : 0
    implicitHeight: 3 * Constants.uiSecondButtonSize

    Image {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.uiFirstButtonSize
        height: width
        source: "qrc:/images/ui/" + (row.icons[row.currLayout] || "ic_round_code.svg")
        sourceSize: Qt.size(width * 2, height * 2)
    }
    ZTVTextInput {
        id: field
        objectName: "inputField"
        anchors.left: icon.right
        anchors.right: busy.left
        anchors.leftMargin: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        background: null
        font.family: "Roboto"
        font.pixelSize: Constants.firstFontSize
        placeholderText: row.placeholders[row.currLayout] || ""
        readOnly: row.loading || row.blocked
        // an empty field is not an error: its placeholder keeps the normal colour
        color: row.makeRed || (text.length > 0 && !acceptable) ? "#F14F4F" : "#263B47"
        onAccepted: row.pressed(text)
    }
    LoadingIndicator {
        id: busy
        anchors.right: send.left
        anchors.verticalCenter: parent.verticalCenter
        width: row.loading ? Constants.uiFirstButtonSize : 0
        height: Constants.uiFirstButtonSize
        visible: row.loading
        running: row.loading
    }
    Image {
        id: send
        visible: row.currLayout === 3 || row.rightButton
        anchors.right: parent.right
        anchors.rightMargin: visible ? Constants.margins : 0
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? Constants.uiFirstButtonSize : 0
        height: Constants.uiFirstButtonSize
        source: field.text.length === 0 ? "qrc:/images/ui/ic_send_gray.svg" : "qrc:/images/ui/ic_send.svg"
        sourceSize: Qt.size(Constants.uiFirstButtonSize * 2, Constants.uiFirstButtonSize * 2)
        MouseArea {
            id: sendArea
            anchors.fill: parent
            anchors.margins: -4
            enabled: !row.loading && !row.blocked
            cursorShape: Qt.PointingHandCursor
            onClicked: field.acceptable ? row.pressed(field.text) : row.errorHappen()
        }
    }
}

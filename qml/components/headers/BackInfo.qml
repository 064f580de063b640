import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

Item {
    id: header
    property int currLayout: 0
    property bool whiteText: false
    property bool disabled: false
    signal pressed()

    readonly property var titles: [
        qsTr("Enter code"), qsTr("Recover code"), qsTr("Select server"), qsTr("Select rate"),
        qsTr("Check order"), qsTr("Support"), qsTr("Chat with support"), qsTr("Settings"),
        qsTr("My codes"), qsTr("Payment history"), qsTr("Autostart"), qsTr("Extra"),
        qsTr("Proxy Settings"), qsTr("Logs"), qsTr("OpenVPN Logs"), qsTr("Speedtest"),
        qsTr("Check proxy server"), qsTr("Optimal server"), qsTr("Apps list"),
        qsTr("Connection parameters"), qsTr("Ip list")
    ]
    readonly property string titleText: currLayout >= 0 && currLayout < titles.length ? titles[currLayout] : ""

    onTitleTextChanged: {
        fade.value = titleText
        fade.restart()
    }

    Image {
        id: arrow
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.backButtonSize
        height: width
        source: header.whiteText ? "qrc:/images/ui/ic_arrow_back_white.svg" : "qrc:/images/ui/ic_arrow_back.svg"
        sourceSize: Qt.size(width * 2, height * 2)
        MouseArea {
            objectName: "backArrow"
            anchors.fill: parent
            anchors.margins: -5
            cursorShape: header.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: if (!header.disabled) header.pressed()
        }
    }
    ZTText {
        id: title
        objectName: "headerTitle"
        anchors.left: arrow.right
        anchors.right: parent.right
        // room on the right as wide as the arrow keeps a title centred; a title that would have
        // to shrink (the narrow drawer, longer translations) takes that room as well
        anchors.rightMargin: fullTitle.width > header.width - 2 * (arrow.x + arrow.width)
                             ? Constants.margins : arrow.width + 2 * Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: undefined
        font.pixelSize: Constants.titleFontSize
        // long titles shrink to fit the narrow drawer before they are elided
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Constants.firstFontSize
        color: header.whiteText ? "white" : "#263B47"
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        Component.onCompleted: text = header.titleText
    }
    TextMetrics {
        id: fullTitle
        font.family: title.font.family
        font.pixelSize: Constants.titleFontSize
        text: title.text
    }
    FadeAnimation {
        id: fade
        target: title
    }
}

import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

Column {
    id: footer
    property int currLayout: 0
    property bool blocked: false
    property bool justButton: false
    property bool justStatusBar: false
    property alias butt: button
    signal pressed()

    // caption, colour scheme, border: -1 means 2 when blocked, else 0
    readonly property var captions: [
        [qsTr("Connect"), 0, -1], [qsTr("Activate"), 0, -1], [qsTr("Recover code"), 0, -1],
        [qsTr("I have code alredy"), 0, -1], [qsTr("Purchase"), 0, -1], [qsTr("Order test code"), 0, -1],
        [qsTr("Connecting"), 0, -1], [qsTr("Disconnect"), 3, 0], [qsTr("Reconnecting"), 0, -1],
        [qsTr("Canсel"), 2, 0], [qsTr("Start test"), 4, 2], [qsTr("Continue test"), 4, 2], [qsTr("Stop test"), 4, 2]
    ]
    readonly property var entry: captions[currLayout] || captions[0]

    width: parent ? parent.width : 0
    topPadding: justStatusBar ? 0 : Constants.margins

    ZTButton {
        id: button
        objectName: "bigButton"
        visible: !footer.justStatusBar
        x: Constants.margins
        width: footer.width - 2 * Constants.margins
        height: 3 * Constants.uiFirstButtonSize
        text: footer.entry[0]
        currColScheme: footer.entry[1]
        blocked: footer.blocked
        borderWidth: footer.entry[2] < 0 ? (footer.blocked ? 2 : 0) : footer.entry[2]
        font.pixelSize: Constants.firstFontSize
        onClicked: if (!footer.blocked) footer.pressed()
    }
    ConnectedTime {
        visible: !footer.justButton
    }
    // The test-automation port presses the big button of the page on top; pages hidden under it
    // (and so invisible) keep still.
    Connections {
        target: AppCore.testServer
        function onToQMLTcpSocketBigBlueButtonPushed() {
            if (button.visible)
                button.clicked()
        }
    }
}

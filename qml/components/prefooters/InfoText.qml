import QtQuick 2.15
import Constants 1.0
import "../../parts"

ZTText {
    id: info
    property int currLayout: 0
    property string message: ""
    property bool red: false
    property color textColor: "#263B47"
    property alias setTex: info
    readonly property var texts: ({
        0: qsTr("We do not store or share your online history with anyone"),
        1: qsTr("You have full access to all information that is not available     in your country"),
        2: qsTr("Using a VPN has virtually no effect on speed of your network"),
        3: qsTr("Using the application is absolutely safe and anonymous"),
        4: qsTr("If you haven’t received or don’t remember your access code, try to     <a href=\"restore\">restore</a> it"),
        5: qsTr("Enter your mail or contact support for assistance with a code"),
        6: qsTr("Choose a tariff convenient for you, or enter the code if you     already have one"),
        11: qsTr("Choose a tariff convenient for you"),
        12: qsTr("If you did not receive or do not have your recovery code - try to recover it again.")
    })

    function processError(msg) {
        message = msg
        red = true
    }
    onRedChanged: if (!red) message = ""

    objectName: "infoText"
    verticalAlignment: Text.AlignBottom
    leftPadding: Constants.margins
    rightPadding: Constants.margins
    font.pixelSize: Constants.firstSpecialFontSize
    textFormat: currLayout === 4 && message.length === 0 ? Text.StyledText : Text.PlainText
    linkColor: "#1C98D7"
    color: red ? "#F14F4F" : textColor
    text: message.length > 0 ? message : (texts[currLayout] || "")
}

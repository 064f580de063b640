import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

// Status header: settings gear, public address and remaining time, information icon.
Item {
    id: header
    property int currLayout: 0
    signal goSettings()
    signal infoPressed()

    readonly property var ipInfo: AppCore.settingsContr.ipInfo
    readonly property var code: AppCore.settingsContr.currentCode

    readonly property string ipText: {
        if (!ipInfo)
            return ""
        if (ipInfo.state === IpInfo.NotAvailable)
            return qsTr("not available")
        if (ipInfo.state === IpInfo.Checking)
            return qsTr("Check in progress...")
        return qsTr("%1: %2").arg(ipInfo.country.length > 0 ? ipInfo.country : qsTr("Check in progress...")).arg(ipInfo.ip)
    }
    readonly property string remainText: {
        if (!code)
            return ""
        switch (code.status) {
        case CodeInfo.Activated: {
            var days = Math.floor(code.remain / 86400)
            var hours = Math.floor((code.remain % 86400) / 3600)
            if (days > 0 && hours > 0)
                return qsTr("Remain") + " " + qsTr("%n day(s)", "", days) + " " + qsTr("and") + " " + qsTr("%n hour(s)", "", hours)
            if (days > 0)
                return qsTr("Remain") + " " + qsTr("%n day(s)", "", days)
            if (hours > 0)
                return qsTr("Remain") + " " + qsTr("%n hour(s)", "", hours)
            // Under an hour left is still time left: say so rather than show nothing.
            if (code.remain > 0)
                return qsTr("Remain") + " " + qsTr("%n minute(s)", "", Math.max(1, Math.floor(code.remain / 60)))
            return ""
        }
        case CodeInfo.Expired:
            return qsTr("expired")
        case CodeInfo.NotEnteredCode:
            return qsTr("activation code is not entered")
        default:
            return qsTr("not activated")
        }
    }

    Image {
        id: gear
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: 1.8 * Constants.uiSecondButtonSize
        height: width
        sourceSize: Qt.size(width * 2, height * 2)
        source: gearArea.containsMouse ? "qrc:/images/ui/ic_settings_menu_lighter.svg" : "qrc:/images/ui/ic_settings_menu.svg"
        MouseArea {
            id: gearArea
            objectName: "gearButton"
            anchors.fill: parent
            anchors.margins: -5
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: header.goSettings()
        }
    }
    Column {
        anchors.left: gear.right
        anchors.right: info.left
        anchors.margins: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        ZTText {
            objectName: "ipLine"
            horizontalAlignment: Text.AlignRight
            font.pixelSize: Constants.thirdFontSize
            color: header.ipInfo && header.ipInfo.state === IpInfo.NotAvailable ? "#F14F4F" : "#6F8589"
            text: header.ipText
            elide: Text.ElideLeft
            wrapMode: Text.NoWrap
        }
        ZTText {
            objectName: "remainLine"
            horizontalAlignment: Text.AlignRight
            font.pixelSize: Constants.thirdFontSize
            color: "#6F8589"
            text: header.remainText
            elide: Text.ElideLeft
            wrapMode: Text.NoWrap
        }
    }
    Image {
        id: info
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: 1.8 * Constants.uiSecondButtonSize
        height: width
        sourceSize: Qt.size(width * 2, height * 2)
        source: infoArea.containsMouse ? "qrc:/images/ui/ic_information_fill_lighter.svg" : "qrc:/images/ui/ic_information_fill.svg"
        MouseArea {
            id: infoArea
            objectName: "infoButton"
            anchors.fill: parent
            anchors.margins: -5
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: header.infoPressed()
        }
    }
}

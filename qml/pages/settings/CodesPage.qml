import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"
import "popups"

SettingsPage {
    id: page
    objectName: "settings_CodesPage"
    headerIndex: 8
    readonly property var code: AppCore.settingsContr.currentCode
    readonly property bool hasCode: code && code.code.length > 0
    readonly property bool activated: code && code.status === CodeInfo.Activated
    readonly property bool expired: code && code.status === CodeInfo.Expired

    function remainText() {
        var days = Math.floor(code.remain / 86400)
        var hours = Math.floor((code.remain % 86400) / 3600)
        var parts = []
        if (days > 0)
            parts.push(qsTr("%n day(s)", "", days))
        if (hours > 0)
            parts.push(qsTr("%n hour(s)", "", hours))
        return parts.length > 0 ? parts.join(" " + qsTr("and") + " ") : "-"
    }

    Column {
        width: parent.width
        leftPadding: Constants.margins
        rightPadding: Constants.margins
        bottomPadding: Constants.margins
        spacing: Constants.spacing
        Text {
            objectName: "codeStatus"
            width: parent.width - 2 * Constants.margins
            textFormat: Text.StyledText
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
            color: "white"
            text: qsTr("Status: ") + "<font color=\"#F5E494\">"
                  + (page.expired ? qsTr("expired") : page.activated ? qsTr("activated") : "-") + "</font>"
        }
        Repeater {
            model: [
                [qsTr("Remain:"), page.activated ? page.remainText() : "-", "codeRemain"],
                [qsTr("Connected devices:"), page.hasCode ? String(page.code.sessionsCount) : "-", "codeDevices"],
                [qsTr("Current code:"), page.hasCode ? page.code.code : "-", "codeValue"]
            ]
            delegate: Row {
                spacing: Constants.spacing
                Text {
                    width: 0.45 * (page.width - 2 * Constants.margins)
                    font.family: FontHelper.robotoRegular.name
                    font.pixelSize: Constants.firstSpecialFontSize
                    color: "white"
                    wrapMode: Text.WordWrap
                    text: modelData[0]
                }
                Text {
                    objectName: modelData[2]
                    font.family: FontHelper.robotoRegular.name
                    font.pixelSize: Constants.firstSpecialFontSize
                    color: "#F5E494"
                    text: modelData[1]
                }
                Image {
                    visible: index === 2 && page.hasCode
                    width: Constants.uiSecondButtonSize
                    height: width
                    source: "qrc:/images/ui/ic_copy.svg"
                    sourceSize: Qt.size(width * 2, height * 2)
                    MouseArea {
                        objectName: "copyCode"
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            AppCore.settingsContr.copyTextToClipboard(page.code.code)
                            Notifier.show(qsTr("Code was copied to clipboard"))
                        }
                    }
                }
            }
        }
    }
    Line { color: "#67757E" }
    SettingsElement {
        objectName: "rowBuy"
        tittle: qsTr("Buy")
        comment: qsTr("Choose a suitable rate")
        onPressed: {
            // One tariff is enough to buy; only an empty list means nothing was loaded.
            if (AppCore.settingsContr.tariffs.length === 0)
                Notifier.show(qsTr("Connection problem. Please try again later."))
            else
                page.StackView.view.push("../SelectPayment.qml")
        }
    }
    SettingsElement {
        objectName: "rowEnterCode"
        tittle: qsTr("Enter code")
        comment: qsTr("Enter the code to activate or restore access")
        onPressed: {
            if (AppCore.settingsContr.isLogin)
                anotherCodeDialog.open()
            else
                page.StackView.view.push("SettingsEnterCode.qml")
        }
    }
    SettingsElement {
        objectName: "rowRestore"
        tittle: qsTr("Restore")
        comment: qsTr("Order access recovery code")
        onPressed: page.StackView.view.push("../RestoreCode.qml")
    }
    SettingsElement {
        objectName: "rowHistory"
        tittle: qsTr("Purchase history")
        comment: qsTr("View all codes available on this device")
        onPressed: page.StackView.view.push("PaymentHistory.qml")
    }
    SettingsElement {
        objectName: "rowLogout"
        tittle: qsTr("Logout")
        comment: qsTr("Disconnect code from this device")
        disabled: !page.hasCode
        onPressed: logoutDialog.open()
    }

    DialogYesNo {
        id: anotherCodeDialog
        objectName: "anotherCodeDialog"
        tittle: qsTr("Warning")
        comment: qsTr("You already logged in. Do you want to log in with another code?")
        yes: qsTr("Yes").toUpperCase()
        no: qsTr("No").toUpperCase()
        buttonLayout: false
        onAccept: {
            close()
            page.StackView.view.push("SettingsEnterCode.qml")
        }
        onDecline: close()
    }
    DialogYesNo {
        id: logoutDialog
        objectName: "logoutDialog"
        tittle: qsTr("Attention")
        comment: qsTr("Logging off will reset your activation code for this device and you will have to enter it again")
        yes: qsTr("Yes, I understand what I'm doing")
        no: qsTr("No, I will not change anything")
        buttonLayout: false
        onAccept: {
            var own = page.StackView.view
            var main = page.mainStack
            AppCore.settingsContr.logout()
            close()
            if (main)
                main.replace(null, Qt.resolvedUrl("../Activate.qml"))
            if (own && own !== main)
                own.clear()
        }
        onDecline: close()
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../components"
import "../../components/prefooters"
import "../../components/footers"
import "../../parts"
import "popups"

// The codes known for the user's e-mail, and the way to load them.
Item {
    id: page
    objectName: "settings_PaymentHistory"
    // 0: offer the update, 1: ask for the e-mail, 2: ask for the verification code
    property int step: 0
    property string message: ""
    property bool busy: false
    readonly property var mainStack: Window.window ? Window.window.pageStack : null
    readonly property string emailPattern: "^[A-Za-z0-9]+([-+.'A-Za-z0-9_]+)*@[A-Za-z0-9]+([-.][A-Za-z0-9]+)*\\.[A-Za-z0-9]+([-.][A-Za-z0-9]+)*$"

    function showConnectPage(code) {
        AppCore.settingsContr.sendCheckCodeRemain(code)
        var own = page.StackView.view
        if (mainStack)
            mainStack.replace(null, Qt.resolvedUrl("../Connect.qml"))
        if (own && own !== mainStack)
            own.clear()
    }
    function selectedEntry() {
        var history = AppCore.settingsContr.paymentsHistory
        var found = null
        for (var i = 0; i < history.length; ++i)
            if (history[i].selected)
                found = history[i]
        return found
    }
    function fail(text, toStart) {
        busy = false
        if (toStart)
            step = 0
        message = text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 9
        }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ListView {
                id: view
                objectName: "historyView"
                model: AppCore.settingsContr.paymentsHistory
                spacing: Constants.spacing
                boundsBehavior: Flickable.StopAtBounds
                delegate: Column {
                    width: view.width - scroll.ScrollBar.vertical.width
                    leftPadding: Constants.margins
                    readonly property int remain: modelData.remain
                    Row {
                        spacing: Constants.spacing
                        Text {
                            objectName: "historyCode_" + index
                            font.family: FontHelper.robotoRegular.name
                            font.pixelSize: Constants.firstFontSize
                            font.underline: true
                            color: "white"
                            text: modelData.code
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    codeSelect.setCode(modelData)
                                    codeSelect.open()
                                }
                            }
                        }
                        Image {
                            width: Constants.uiSecondButtonSize
                            height: width
                            source: "qrc:/images/ui/ic_copy.svg"
                            sourceSize: Qt.size(width * 2, height * 2)
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -4
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    AppCore.settingsContr.copyTextToClipboard(modelData.code)
                                    Notifier.show(qsTr("Code was copied to clipboard"))
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "historyStatus_" + index
                        font.family: FontHelper.robotoRegular.name
                        font.pixelSize: Constants.firstSpecialFontSize
                        color: "white"
                        textFormat: Text.StyledText
                        text: qsTr("Status:") + " <font color=\"#F5E494\">"
                              + (remain > 0 ? qsTr("activated") : remain === -1 ? qsTr("not activated") : qsTr("expired")) + "</font>"
                    }
                    Text {
                        objectName: "historyRemain_" + index
                        visible: remain >= 0 || remain === -1
                        font.family: FontHelper.robotoRegular.name
                        font.pixelSize: Constants.firstSpecialFontSize
                        color: "white"
                        textFormat: Text.StyledText
                        text: remain === 0
                              ? qsTr("Expired date:") + " <font color=\"#F5E494\">" + (modelData.expired || "") + "</font>"
                              : qsTr("Remain:") + " <font color=\"#F5E494\">"
                                + qsTr("%n day(s)", "", remain === -1 ? modelData.days : remain) + "</font>"
                    }
                }
            }
        }
        ZTText {
            objectName: "historyInfo"
            Layout.fillWidth: true
            Layout.margins: Constants.margins
            width: undefined
            color: page.message.length > 0 ? "#F14F4F" : "white"
            font.pixelSize: Constants.firstSpecialFontSize
            text: page.message.length > 0 ? page.message
                : page.step === 0 ? qsTr("You can upload your purchase history")
                : page.step === 1 ? qsTr("Enter the mail to which you need to send you the code to download the story")
                : qsTr("If you did not receive or do not have your recovery code - try to recover it again.")
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Constants.margins
            Layout.rightMargin: Constants.margins
            Layout.preferredHeight: panel.implicitHeight
            radius: Constants.baseRadius
            clip: true
            color: "white"
            Column {
                id: panel
                width: parent.width
                ButtonToNext {
                    objectName: "updateHistory"
                    visible: page.step === 0
                    color: "transparent"
                    currLayout: 3
                    area.onClicked: { page.message = ""; page.step = 1 }
                }
                Input {
                    id: emailInput
                    objectName: "historyEmail"
                    visible: page.step === 1
                    color: "transparent"
                    currLayout: 1
                    rightButton: true
                    textField.lazyValidator: new RegExp(page.emailPattern)
                    onPressed: {
                        page.message = ""
                        page.step = 2
                        AppCore.settingsContr.sendRestoreCodeToEmail(text)
                    }
                }
                Input {
                    id: codeInput
                    objectName: "historyCode"
                    visible: page.step === 2
                    color: "transparent"
                    currLayout: 0
                    rightButton: true
                    loading: page.busy
                    textField.validator: RegularExpressionValidator { regularExpression: /\d{6}/ }
                    onPressed: {
                        page.message = ""
                        page.busy = true
                        AppCore.settingsContr.requestForApiKey(text)
                    }
                }
                ButtonToNext {
                    visible: page.step === 2
                    color: "transparent"
                    currLayout: 0
                    area.onClicked: page.step = 1
                }
            }
        }
        Line { Layout.fillWidth: true; Layout.topMargin: Constants.spacing; color: "#67757E" }
        ConnectedTime { Layout.fillWidth: true }
    }
    DialogCodeSelect {
        id: codeSelect
        onAccept: {
            close()
            if (dialogState === "expired")
                page.StackView.view.push("../SelectPayment.qml")
            else
                page.showConnectPage(code)
        }
        onDecline: close()
    }
    DialogRestoreCode {
        id: restoreDialog
        onAccept: {
            close()
            if (dialogState === "expired")
                page.StackView.view.replace(page, "../SelectPayment.qml")
            else if (dialogState !== "login")
                page.showConnectPage(code)
        }
        onDecline: close()
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Binding {
        target: header.childLayout
        property: "whiteText"
        value: true
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onUserCodesChanged() {
            page.busy = false
            page.step = 0
            var entry = page.selectedEntry()
            if (!entry)
                return
            restoreDialog.setCode(entry)
            if (restoreDialog.dialogState !== "login")
                restoreDialog.open()
        }
        function onGetCodesError() { page.fail(qsTr("Network error happen. Check your connection or try again later."), true) }
        function onWrongRestoreCode() { page.fail(qsTr("Incorrect verification code"), false) }
        function onRestoreCodeToEmailComplete(success) {
            if (!success)
                page.fail(qsTr("Restore code not valid, please try again"), true)
        }
    }
}

import QtQuick 2.15
import Constants 1.0
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import RORAzo 1.0
import "../../components"
import "popups"

// Entering an access code; on the main stack (from the tariffs) or on the settings stack.
Rectangle {
    id: page
    objectName: "SettingsEnterCode"
    color: "#F0F7FB"

    property bool busy: false
    // Only the first error after each attempt is shown.
    property bool errorShown: false
    property string sentCode: ""
    readonly property bool blocked: AppCore.settingsContr.blockedInput
    readonly property Item codeBlock: prefooter.childLayout
    readonly property Item codeInput: codeBlock ? codeBlock.input : null

    function send(text) {
        if (busy || blocked)
            return
        clearError()
        sentCode = text
        busy = true
        AppCore.settingsContr.sendCheckCodeRemain(text)
    }

    function clearError() {
        errorShown = false
        codeBlock.message = ""
        codeBlock.info.textColor = "#263B47"
        codeInput.makeRed = false
    }

    function showError(message) {
        if (errorShown)
            return
        errorShown = true
        busy = false
        codeBlock.message = message
        codeBlock.errorHappen()
    }

    function openRestore() {
        page.StackView.view.replace(page, "../RestoreCode.qml")
    }

    function showConnectPage() {
        var mainStack = page.Window.window ? page.Window.window.pageStack : null
        var ownStack = page.StackView.view
        if (!mainStack)
            return
        mainStack.replace(null, Qt.resolvedUrl("../Connect.qml"))
        if (ownStack && ownStack !== mainStack)
            ownStack.clear()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 0
        }
        Content {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "content"
            currLoadLayout: 11
        }
        PreFooter {
            id: prefooter
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.bottomMargin: 6
            currLayout: "double"
            currLoadLayout: 4
        }
        Footer {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "time"
        }
    }

    RegularExpressionValidator {
        id: digits
        regularExpression: /\d+/
    }
    Binding { target: header.childLayout; property: "disabled"; value: page.busy }
    Binding { target: page.codeInput; property: "currLayout"; value: 0 }
    Binding { target: page.codeInput; property: "rightButton"; value: true }
    Binding { target: page.codeInput; property: "blocked"; value: page.blocked }
    Binding { target: page.codeInput; property: "loading"; value: page.busy }
    Binding { target: page.codeInput ? page.codeInput.textField : null; property: "validator"; value: digits }
    Binding { target: page.codeInput ? page.codeInput.textField : null; property: "maximumLength"; value: 15 }

    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: page.codeBlock
        function onPressed(text) { page.send(text) }
        function onLinkActivated(link) { if (link === "restore") page.openRestore() }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onIsLoginChanged() {
            if (AppCore.settingsContr.isLogin) {
                page.busy = false
                page.showConnectPage()
            }
        }
        function onCodeExpired() {
            expiredDialog.code = page.sentCode
            expiredDialog.open()
            page.showError(qsTr("Code expired. Please enter active code."))
        }
        function onCodeInvalid() { page.showError(qsTr("Invalid code. Please check your code and try again.")) }
        function onSameCodeEnteredError() { page.showError(qsTr("You already logged in with this code.")) }
        function onBlockedInputChanged() {
            if (AppCore.settingsContr.blockedInput)
                page.showError(qsTr("Input blocked. Try again after 5 minutes."))
        }
        function onAuthErrorOccured() { page.showError(qsTr("Connection problem. Please try again later.")) }
    }

    DialogYesNo {
        id: expiredDialog
        objectName: "codeExpiredDialog"
        property string code: ""
        tittle: qsTr("Code") + " " + code
        comment: qsTr("The validity period of the code has expired. You can buy a new code to use the secure internet")
        yes: qsTr("Buy new code").toUpperCase()
        no: qsTr("Do nothing").toUpperCase()
        buttonLayout: false
        onAccept: {
            page.busy = false
            page.StackView.view.replace(page, "../SelectPayment.qml")
            close()
        }
        onDecline: {
            page.busy = false
            close()
        }
    }

    Component.onCompleted: {
        if (blocked)
            showError(qsTr("Input blocked. Try again after 5 minutes."))
    }
}

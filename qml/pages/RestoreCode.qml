import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"

// Asks the backend to mail a recovery code.
Rectangle {
    id: page
    objectName: "RestoreCode"
    color: "#F0F7FB"
    readonly property string emailPattern: "^[A-Za-z0-9]+([-+.'A-Za-z0-9_]+)*@[A-Za-z0-9]+([-.][A-Za-z0-9]+)*\\.[A-Za-z0-9]+([-.][A-Za-z0-9]+)*$"
    readonly property var block: prefooter.childLayout

    function showError(text) {
        block.input.loading = false
        block.info.message = text
        block.info.red = true
        block.errorHappen()
    }
    function send(text) {
        if (!new RegExp(emailPattern).test(text)) {
            showError(qsTr("E-mail is entered wrong! Try again"))
            return
        }
        block.input.loading = true
        AppCore.settingsContr.sendRestoreCodeToEmail(text)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 1
        }
        Content {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "content"
            currLoadLayout: 6
        }
        PreFooter {
            id: prefooter
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "triple"
            currLoadLayout: 1
        }
        Footer {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "time"
        }
    }
    Binding { target: page.block ? page.block.input : null; property: "rightButton"; value: true }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: page.block
        function onPressed(text) { page.send(text) }
        function onButtonPressed() { AppCore.settingsContr.openChatInBrowser() }
    }
    Connections {
        target: page.block ? page.block.input : null
        function onErrorHappen() { page.send(page.block.input.currentText) }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onRestoreCodeToEmailComplete(success) {
            page.block.input.loading = false
            if (success)
                page.StackView.view.push("EnterRestoreCode.qml")
            else
                page.showError(qsTr("E-mail is entered wrong! Try again"))
        }
        function onGoToPageEmptyError() { Notifier.show(qsTr("Connection problem. Please try again later.")) }
    }
    Connections {
        target: RequestManager.requests["restore_code"] || null
        ignoreUnknownSignals: true
        enabled: page.StackView.status === StackView.Active
        function onErrorOccured() { page.showError(qsTr("Connection problem. Please try again later.")) }
    }
}

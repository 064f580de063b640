import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"
import "settings/popups"

// The verification code from the e-mail, then what to do with the restored code.
Rectangle {
    id: page
    objectName: "EnterRestoreCode"
    color: "#F0F7FB"
    readonly property var block: prefooter.childLayout

    function selectedEntry() {
        var history = AppCore.settingsContr.paymentsHistory
        var found = null
        for (var i = 0; i < history.length; ++i)
            if (history[i].selected)
                found = history[i]
        return found
    }
    function mainStack() { return page.Window.window ? page.Window.window.pageStack : null }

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
            currLoadLayout: 14
        }
        PreFooter {
            id: prefooter
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "triple"
            currLoadLayout: 0
        }
        Footer {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "time"
        }
    }
    Binding { target: page.block ? page.block.info : null; property: "currLayout"; value: 12 }
    Binding { target: page.block ? page.block.butt : null; property: "currLayout"; value: 2 }
    Binding { target: page.block ? page.block.input : null; property: "rightButton"; value: true }
    Binding {
        target: page.block ? page.block.input.textField : null
        property: "validator"
        value: RegularExpressionValidator { regularExpression: /\d+/ }
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: page.block
        function onPressed(text) {
            page.block.input.loading = true
            AppCore.settingsContr.requestForApiKey(text)
        }
        function onButtonPressed() {
            var view = page.StackView.view
            view.pop(null)
            view.push("SelectPayment.qml")
        }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onUserCodesChanged() {
            page.block.input.loading = false
            var entry = page.selectedEntry()
            if (!entry)
                return
            dialog.setCode(entry)
            dialog.open()
        }
        function onWrongRestoreCode() {
            page.block.input.loading = false
            page.block.info.message = qsTr("Incorrect verification code")
        }
    }
    DialogRestoreCode {
        id: dialog
        onAccept: {
            var view = page.StackView.view
            close()
            if (dialogState === "expired") {
                view.replace(page, "SelectPayment.qml")
            } else if (dialogState === "login") {
                view.replace(page, "settings/PaymentHistory.qml")
            } else {
                AppCore.settingsContr.sendCheckCodeRemain(code)
                var codes = view.find(function(item) { return item.objectName === "settings_CodesPage" })
                view.pop(codes ? codes : null)
            }
        }
        onDecline: {
            close()
            page.StackView.view.pop()
        }
    }
}

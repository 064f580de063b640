import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"
import "../components/footers"
import "settings/popups"

Rectangle {
    id: page
    objectName: "main_Connect"
    color: "#F0F7FB"

    readonly property int status: AppCore.connectContr.status
    readonly property bool isVisiblePage: StackView.status === StackView.Active
    property alias connectStack: connectStack
    property alias footer: footer
    property alias pwdDialog: pwdDialog
    property alias progressDialog: progressDialog
    // Set when the user sent a password and still waits for it; any cancel clears it,
    // so a late answer does not start a connection nobody asked for any more.
    property bool connectAfterPwd: false

    function buttonPressed() {
        if (footer.blocked)
            return
        if (status === ConnectionController.Disconnected) {
            if (AppCore.servContr.state === ServersController.Optimal) {
                AppSettings.setStartServerByName("")
                AppSettings.setStartServerID(-1)
                AppCore.servContr.countrySelected("")
            }
            connectProcess()
        } else {
            AppCore.connectContr.disconnect()
        }
    }

    function connectProcess() {
        if (!AppCore.settingsContr.isLogin) {
            page.StackView.view.push("Activate.qml")
            return
        }
        var type = AppCore.connectContr.currentConType
        if ((type === ConnectionController.L2TP || type === ConnectionController.PPTP)
                && AppSettings.pptpPwd.length === 0) {
            pwdDialog.error = false
            pwdDialog.open()
            return
        }
        AppCore.connectContr.connect()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        StackView {
            id: connectStack
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            initialItem: ConnectMain { connectPage: page }
        }
        ConnectionButton {
            id: footer
            Layout.fillWidth: true
            currLayout: page.status === ConnectionController.Disconnected ? 0
                      : page.status === ConnectionController.Connected ? 7 : 9
            onPressed: page.buttonPressed()
        }
    }

    DialogRootPwd {
        id: pwdDialog
        objectName: "pwdDialog"
        // the range ".-_" is kept as it always was: it also admits the ASCII between them
        textEdit.validator: RegularExpressionValidator { regularExpression: /[0-9a-zA-Z.-_~!@#$%^&()]+/ }
        onAccepted: {
            page.connectAfterPwd = true
            AppCore.settingsContr.setRpwd(text)
            close()
            progressDialog.open()
        }
        onDecline: {
            page.connectAfterPwd = false
            close()
        }
    }
    ProgressAlertDialog {
        id: progressDialog
        objectName: "pwdProgress"
        onCanceled: {
            page.connectAfterPwd = false
            close()
        }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.isVisiblePage
        function onRpwdChanged(success) {
            var waiting = page.connectAfterPwd
            page.connectAfterPwd = false
            progressDialog.completed(success)
            if (success) {
                if (waiting)
                    AppCore.connectContr.connect()
            } else {
                pwdDialog.showError(pwdDialog.notCorrectText)
            }
        }
        function onL2tpPptpPwdIsNotCorrect() {
            page.connectAfterPwd = false
            progressDialog.completed(false)
            pwdDialog.showError(pwdDialog.notCorrectText)
        }
        function onL2tpPptpPwdIsSame() {
            page.connectAfterPwd = false
            progressDialog.close()
            pwdDialog.showError(pwdDialog.sameText)
        }
    }
    Connections {
        target: AppCore.connectContr
        function onNeedPptpPassword() {
            pwdDialog.error = false
            pwdDialog.open()
        }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import RORAzo 1.0
import "../../parts"
import "popups"

SettingsPage {
    id: page
    objectName: "settings_ProxySettings"
    headerIndex: 12
    headerHeight: 60
    readonly property var checker: AppCore.settingsContr.checkProxyServer
    property bool ready: false
    readonly property string loginPlaceholder: "example@mail.com"
    readonly property bool proxyOn: enableProxy.checked

    function stars(text) { return text.length > 0 ? "*".repeat(text.length) : "*********" }

    SettingsElement {
        id: enableProxy
        objectName: "rowEnableProxy"
        arrow: false
        tittle: qsTr("Enable proxy")
        comment: qsTr("The proxy is used only for access to the API, this will not affect the VPN connection")
        onCheckedChanged: if (page.ready) AppSettings.setEnableProxy(checked)
    }
    SettingsElement {
        id: proxyOvpn
        objectName: "rowProxyOvpn"
        visible: page.proxyOn
        arrow: false
        tittle: qsTr("Enable proxy for OpenVPN connection")
        comment: qsTr("Enables proxy for OpenVPN connection")
        onCheckedChanged: if (page.ready) AppSettings.setEnableProxyOVPN(checked)
    }
    SettingsElement {
        id: typeRow
        objectName: "rowProxyType"
        visible: page.proxyOn
        tittle: qsTr("Proxy type")
        comment: AppSettings.getProxyType() === 1 ? "SOCKS5" : "HTTP"
        onPressed: {
            typeDialog.defaultIndex = AppSettings.getProxyType()
            typeDialog.open()
        }
    }
    SettingsElement {
        id: hostRow
        objectName: "rowProxyHost"
        visible: page.proxyOn
        tittle: qsTr("Proxy host")
        comment: AppSettings.getProxyHost()
        onPressed: hostDialog.open()
    }
    SettingsElement {
        id: portRow
        objectName: "rowProxyPort"
        visible: page.proxyOn
        tittle: qsTr("Port")
        comment: AppSettings.getProxyPort()
        onPressed: portDialog.open()
    }
    SettingsElement {
        id: auth
        objectName: "rowProxyAuth"
        visible: page.proxyOn
        arrow: false
        tittle: qsTr("Authorization")
        onCheckedChanged: if (page.ready) AppSettings.setProxyEnableAuth(checked)
    }
    SettingsElement {
        id: loginRow
        objectName: "rowProxyLogin"
        visible: page.proxyOn && auth.checked
        tittle: qsTr("Login")
        comment: AppSettings.getProxyAuthLogin().length > 0 ? AppSettings.getProxyAuthLogin() : page.loginPlaceholder
        onPressed: loginDialog.open()
    }
    SettingsElement {
        id: pwdRow
        objectName: "rowProxyPassword"
        visible: page.proxyOn && auth.checked
        tittle: qsTr("Password")
        comment: page.stars(AppSettings.getProxyAuthPwd())
        onPressed: pwdDialog.open()
    }
    SettingsElement {
        objectName: "rowCheckProxy"
        visible: page.proxyOn
        tittle: qsTr("Check proxy server")
        comment: page.checker.isValid ? qsTr("Valid") : qsTr("Not valid")
        onPressed: {
            progress.open()
            page.checker.checkProxyServer()
        }
    }

    DialogSelect {
        id: typeDialog
        objectName: "proxyTypeDialog"
        tittle: qsTr("Proxy type")
        comment: qsTr("Choose proxy type of server which one you want to connect")
        optionsModel: ["HTTP", "SOCKS5"]
        onSelect: {
            AppSettings.setProxyType(index)
            typeRow.comment = selected
            close()
        }
    }
    DialogInput {
        id: hostDialog
        objectName: "proxyHostDialog"
        tittle: qsTr("Proxy host")
        comment: qsTr("Enter host address of proxy server which you want to connect")
        accept: qsTr("Accept")
        cancelVisible: false
        textEdit.validator: RegularExpressionValidator { regularExpression: /^((25[0-5]|(2[0-4]|1\d|[1-9]|)\d)\.?\b){4}$/ }
        onAboutToShow: textEdit.text = AppSettings.getProxyHost()
        onAccepted: {
            AppSettings.setProxyHost(text)
            hostRow.comment = text
            close()
        }
    }
    DialogInput {
        id: portDialog
        objectName: "proxyPortDialog"
        tittle: qsTr("Proxy port")
        comment: qsTr("Enter port of proxy server which you want to connect")
        accept: qsTr("Accept")
        cancelVisible: false
        textEdit.validator: IntValidator { bottom: 1; top: 65535 }
        onAboutToShow: textEdit.text = AppSettings.getProxyPort()
        onAccepted: {
            AppSettings.setProxyPort(parseInt(text))
            portRow.comment = AppSettings.getProxyPort()
            close()
        }
    }
    DialogInput {
        id: loginDialog
        objectName: "proxyLoginDialog"
        tittle: qsTr("Login")
        accept: qsTr("Accept")
        cancelVisible: false
        textEdit.placeholderText: page.loginPlaceholder
        onAboutToShow: textEdit.text = AppSettings.getProxyAuthLogin()
        onAccepted: {
            AppSettings.setProxyAuthLogin(text)
            loginRow.comment = text.length > 0 ? text : page.loginPlaceholder
            close()
        }
    }
    DialogInput {
        id: pwdDialog
        objectName: "proxyPwdDialog"
        tittle: qsTr("Password")
        accept: qsTr("Accept")
        cancelVisible: false
        pwdInput: true
        textEdit.placeholderText: "xxxxxxxxxxxxx"
        onAboutToShow: textEdit.text = ""
        onAccepted: {
            AppSettings.setProxyAuthPwd(text)
            pwdRow.comment = page.stars(text)
            close()
        }
    }
    ProgressAlertDialog {
        id: progress
        objectName: "proxyProgress"
        _failed: Component {
            Text {
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: "#F14F4F"
                text: qsTr("Server is not found")
            }
        }
        onCanceled: {
            completed(false)
            page.checker.cancel()
        }
    }
    Connections {
        target: page.checker
        function onCheckFinished(valid) {
            // visible, not opened: a quick answer comes while the dialog is still opening.
            if (progress.visible)
                progress.completed(valid)
        }
        function onTestProxyError(error) {
            progress.completed(false)
            var texts = {}
            texts[TestProxyServer.HostIsEmpty] = qsTr("Proxy host is incorrect")
            texts[TestProxyServer.PwdIsEmpty] = qsTr("Proxy password is incorrect")
            texts[TestProxyServer.UserNameIsEmpty] = qsTr("Proxy username is incorrect")
            texts[TestProxyServer.ProxyNotWorking] = qsTr("Proxy server is not working")
            if (texts[error] !== undefined)
                Notifier.show(texts[error])
        }
    }
    Component.onCompleted: {
        enableProxy.checked = AppSettings.getEnableProxy()
        proxyOvpn.checked = AppSettings.getEnableProxyOVPN()
        auth.checked = AppSettings.getProxyEnableAuth()
        ready = true
    }
}

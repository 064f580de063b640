import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.settings 1.0
import RORAzo 1.0
import "../../parts"
import "popups"

SettingsPage {
    id: page
    objectName: "settings_Extra"
    headerIndex: 11

    readonly property int conType: AppCore.connectContr.currentConType
    readonly property bool rasType: conType === ConnectionController.L2TP || conType === ConnectionController.PPTP
    readonly property var conTypes: [ConnectionController.Auto, ConnectionController.OpenVPNTCP,
                                     ConnectionController.OpenVPNUDP, ConnectionController.L2TP,
                                     ConnectionController.PPTP]
    readonly property var conTypeNames: [qsTr("Auto"), qsTr("OpenVPN(TCP)"), qsTr("OpenVPN(UDP)"), qsTr("L2TP"), qsTr("PPTP")]
    readonly property var encryptions: [qsTr("AES-256-CBC (most secure)"), qsTr("AES-128-CBC (faster)"), qsTr("BF-CBC (old, not recommended)")]
    readonly property var killSwitches: [qsTr("With connected VPN"), qsTr("During application launch"), qsTr("Never")]
    // Set by the test port's choice, which names a type without switching to it.
    property string conTypeCaption: ""
    property bool ready: false

    function conTypeText() {
        var i = conTypes.indexOf(conType)
        return i >= 0 ? conTypeNames[i] : qsTr("Correct")
    }
    function chooseConType(index) {
        if (index === 0 || index === 1)
            AppCore.settingsContr.enableChameleon()
        else
            AppSettings.setChameleon(false)
        AppCore.connectContr.currentConType = conTypes[index]
        conTypeCaption = ""
        typeDialog.close()
        chameleon.checked = AppSettings.getChameleon()
    }

    // Stores the type chosen here; assigned rather than bound, since loading the file would undo a binding.
    Settings {
        id: conTypeSettings
        fileName: AppSettings.defaultFileName
        property int currentConType: 2
    }
    onConTypeChanged: conTypeSettings.currentConType = conType

    SettingsElement {
        id: dnsRow
        objectName: "rowDns"
        tittle: qsTr("DNS Server")
        comment: AppSettings.getDNS()
        disabled: page.rasType
        onPressed: {
            dnsDialog.input = AppSettings.getDNS()
            dnsDialog.open()
        }
    }
    SettingsElement {
        objectName: "rowConType"
        tittle: qsTr("Connection type")
        comment: page.conTypeCaption.length > 0 ? page.conTypeCaption : page.conTypeText()
        onPressed: page.openTypeDialog()
    }
    SettingsElement {
        id: encryptionRow
        objectName: "rowEncryption"
        tittle: qsTr("Encryption")
        comment: page.encryptions[AppSettings.getEncodingType()] || ""
        disabled: page.rasType
        onPressed: {
            encryptionDialog.defaultIndex = AppSettings.getEncodingType()
            encryptionDialog.open()
        }
    }
    SettingsElement {
        id: chameleon
        objectName: "rowChameleon"
        arrow: false
        tittle: qsTr("Chameleon")
        comment: qsTr("Encrypts headers at the time of connection of OpenVPN, allowing to bypass attempts to block this protocol")
        disabled: page.rasType || page.conType === ConnectionController.OpenVPNUDP
        onCheckedChanged: if (page.ready) AppSettings.setChameleon(checked)
    }
    SettingsElement {
        objectName: "rowKillSwitch"
        tittle: qsTr("Kill-Switch")
        comment: page.killSwitches[AppSettings.killSwitch] || ""
        onPressed: {
            killSwitchDialog.defaultIndex = AppSettings.killSwitch
            killSwitchDialog.open()
        }
    }
    SettingsElement {
        id: blockIPv6
        objectName: "rowBlockIPv6"
        arrow: false
        tittle: qsTr("Block IPv6")
        comment: qsTr("Prevents IPv6 connection bypassing VPN")
        disabled: AppSettings.killSwitch !== AppSettings.KSNever || page.rasType
        onCheckedChanged: if (page.ready) AppSettings.setBlockIPv6(checked)
    }
    SettingsElement {
        objectName: "rowProxy"
        tittle: qsTr("Proxy settings")
        comment: qsTr("Use this setting if the application cannot access the Internet")
        onPressed: page.StackView.view.push("ProxySettings.qml")
    }
    SettingsElement {
        objectName: "rowOptimal"
        tittle: qsTr("Optimal server")
        comment: qsTr("If you need some servers being excluded from optimal server list")
        onPressed: page.StackView.view.push("OptimalServer.qml")
    }
    SettingsElement {
        objectName: "rowSpeedtest"
        tittle: qsTr("Servers speed test")
        comment: qsTr("Running a server speed test can take a long time")
        disabled: AppCore.connectContr.status !== ConnectionController.Disconnected || !AppCore.settingsContr.isLogin
        onPressed: page.StackView.view.push("../Speedtest.qml")
    }
    SettingsElement {
        objectName: "rowPassword"
        tittle: qsTr("Change password PPTP/L2TP")
        disabled: !page.rasType
        onPressed: {
            pwdDialog.error = false
            pwdDialog.open()
        }
    }

    function openTypeDialog() {
        var i = conTypes.indexOf(conType)
        typeDialog.defaultIndex = i >= 0 ? i : 0
        typeDialog.open()
    }

    DialogInput {
        id: dnsDialog
        objectName: "dnsDialog"
        tittle: qsTr("DNS server")
        comment: qsTr("Enter ip address of DNS server, which suits your requirements")
        accept: qsTr("Accept")
        cancelVisible: false
        textEdit.lazyValidator: /^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$/
        onAboutToShow: textEdit.text = input
        onAccepted: {
            // Only an address is stored; the red comment stays as the field's error otherwise.
            if (!textEdit.acceptable)
                return
            AppSettings.setDNS(text)
            dnsRow.comment = AppSettings.getDNS()
            close()
        }
    }
    DialogSelect {
        id: typeDialog
        objectName: "typeDialog"
        tittle: qsTr("Connection type")
        comment: qsTr("The OpenVPN protocol has a degree of reliability. Try both to choose the best option for yourself")
        optionsModel: page.conTypeNames
        onSelect: page.chooseConType(index)
    }
    DialogSelect {
        id: encryptionDialog
        objectName: "encryptionDialog"
        tittle: qsTr("Encryption")
        comment: qsTr("Ecryption protocol which use to secure openVPN connection")
        optionsModel: page.encryptions
        onSelect: {
            AppSettings.setEncodingType(index)
            encryptionRow.comment = page.encryptions[index]
            close()
        }
    }
    DialogSelect {
        id: killSwitchDialog
        objectName: "killSwitchDialog"
        tittle: qsTr("Kill-Switch")
        comment: qsTr("Enables kill-switch that kills Internet connection when VPN connection is off until VPN will establish connection")
        optionsModel: page.killSwitches
        onSelect: {
            AppSettings.killSwitch = index
            if (index !== AppSettings.KSNever)
                blockIPv6.checked = false
            close()
        }
    }
    DialogRootPwd {
        id: pwdDialog
        objectName: "extraPwdDialog"
        // the range ".-_" is kept as it always was: it also admits the ASCII between them
        textEdit.validator: RegularExpressionValidator { regularExpression: /[0-9a-zA-Z.-_~!@#$%^&()]+/ }
        onAccepted: {
            progressDialog.open()
            AppCore.settingsContr.setRpwd(text)
            close()
        }
        onDecline: close()
    }
    ProgressAlertDialog {
        id: progressDialog
        objectName: "extraPwdProgress"
        onCanceled: close()
    }
    Connections {
        target: RequestManager.requests["set_pptp_pass"] || null
        ignoreUnknownSignals: true
        function onRunningChanged() {
            if (RequestManager.requests["set_pptp_pass"].running && !progressDialog.opened)
                progressDialog.open()
        }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onRpwdChanged(success) {
            progressDialog.completed(success)
            if (success)
                pwdDialog.close()
            else
                pwdDialog.showError(pwdDialog.notCorrectText)
        }
        function onL2tpPptpPwdIsNotCorrect() {
            progressDialog.completed(false)
            pwdDialog.showError(pwdDialog.notCorrectText)
        }
        function onL2tpPptpPwdIsSame() {
            progressDialog.close()
            pwdDialog.showError(pwdDialog.sameText)
        }
    }
    Connections {
        target: AppCore.testServer ? AppCore.testServer : null
        ignoreUnknownSignals: true
        function onToQML_OpenTypeConnection() { page.openTypeDialog() }
        function onToQML_ChooseTypeConnection(n) {
            typeDialog.defaultIndex = n
            var captions = [qsTr("Auto"), qsTr("OpenVPN"), qsTr("L2TP"), qsTr("PPTP")]
            if (n >= 0 && n < captions.length)
                page.conTypeCaption = captions[n]
            typeDialog.close()
        }
    }
    Component.onCompleted: {
        conTypeSettings.currentConType = conType
        chameleon.checked = AppSettings.getChameleon()
        blockIPv6.checked = AppSettings.getBlockIPv6()
        ready = true
    }
}

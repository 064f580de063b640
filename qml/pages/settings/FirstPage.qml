import QtQuick 2.15
import QtQuick.Controls 2.15
import RORAzo 1.0
import "../../parts"
import "popups"

SettingsPage {
    id: page
    objectName: "settings_FirstPage"
    headerIndex: 7
    readonly property bool disconnected: AppCore.connectContr.status === ConnectionController.Disconnected
    onBack: if (mainStack) mainStack.pop()

    SettingsElement {
        objectName: "rowMyCodes"
        tittle: qsTr("My codes")
        comment: qsTr("View, restore, buy application activation code")
        onPressed: page.StackView.view.push("CodesPage.qml")
    }
    SettingsElement {
        objectName: "rowAutostart"
        tittle: qsTr("Autostart")
        comment: qsTr("Application autorun settings")
        onPressed: page.StackView.view.push("Autostart.qml")
    }
    SettingsElement {
        objectName: "rowExtra"
        tittle: qsTr("Extra")
        comment: qsTr("Encryption, DNS, connection type, proxy")
        disabled: !page.disconnected
        onPressed: page.StackView.view.push("Extra.qml")
    }
    SettingsElement {
        objectName: "rowDefaults"
        tittle: qsTr("Default settings")
        comment: qsTr("Set all settings to defaults")
        disabled: !page.disconnected
        onPressed: defaultsDialog.open()
    }
    SettingsElement {
        objectName: "rowSupport"
        tittle: qsTr("Support")
        comment: qsTr("Help, connection log, write in support, terms of use")
        onPressed: page.StackView.view.push("Support.qml")
    }
    SettingsElement {
        objectName: "rowShare"
        tittle: qsTr("Share application")
        comment: qsTr("Send application link")
        onPressed: {
            AppCore.settingsContr.shareApplicationLink()
            Notifier.show(qsTr("Application link is copied to clipboard"))
        }
    }
    SettingsElement {
        objectName: "rowClose"
        tittle: qsTr("Close application")
        comment: qsTr("Shut down the application")
        onPressed: closeDialog.open()
    }

    DialogYesNo {
        id: defaultsDialog
        objectName: "defaultsDialog"
        tittle: qsTr("Attention")
        comment: qsTr("All your settings will be removed and set to defaults.")
        yes: qsTr("Yes, I understand what I'm doing")
        no: qsTr("No, I will not change anything")
        buttonLayout: false
        onAccept: {
            AppSettings.applyDefaultSettings()
            close()
        }
        onDecline: close()
    }
    DialogYesNo {
        id: closeDialog
        objectName: "closeDialog"
        tittle: qsTr("Attention")
        comment: qsTr("If you close the application, your internet will become unsafe")
        yes: qsTr("Yes, I understand what I'm doing")
        no: qsTr("No, I will not change anything")
        buttonLayout: false
        onAccept: AppCore.closeApp()
        onDecline: close()
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import RORAzo 1.0
import "../../parts"

SettingsPage {
    id: page
    objectName: "settings_Support"
    headerIndex: 5

    SettingsElement {
        objectName: "rowAsk"
        tittle: qsTr("Ask question")
        comment: qsTr("Write to us in support")
        onPressed: AppCore.settingsContr.openChatInBrowser()
    }
    SettingsElement {
        objectName: "rowHelp"
        tittle: qsTr("Help")
        comment: qsTr("Answers to frequently asked questions")
        onPressed: AppCore.settingsContr.openHelpLinkInBrowser()
    }
    SettingsElement {
        objectName: "rowLogs"
        tittle: qsTr("Logs")
        comment: qsTr("Application log")
        onPressed: page.StackView.view.push("../Logs.qml")
    }
    SettingsElement {
        objectName: "rowTerms"
        tittle: qsTr("Terms of Use")
        comment: qsTr("User agreement and terms of use of the application")
        onPressed: AppCore.settingsContr.openTermsOfUseInBrowser()
    }
}

import QtQuick 2.15
import RORAzo 1.0

// The placeholder servers of a country the service lists on request only.
DialogYesNo {
    objectName: "blockedServerDialog"
    tittle: qsTr("Attention")
    comment: qsTr("The servers in Russia are added at the request of a client. Please contact our technical support to file a request.")
    yes: qsTr("Close").toUpperCase()
    no: qsTr("Contact support").toUpperCase()
    buttonLayout: true
    onAccept: close()
    onDecline: AppCore.settingsContr.openChatInBrowser()
}

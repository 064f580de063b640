import QtQuick 2.15
import QtQuick.Dialogs 1.3

MessageDialog {
    visible: true
    title: "Zentrava VPN"
    icon: StandardIcon.Critical
    text: qsTr("Error Code: %1 Error Address: %2").arg(errCode).arg(errAdr)
    onAccepted: Qt.quit()
}

import QtQuick 2.15

MainError {
    title: qsTr("App crashed")
    infoDialog: true
    text: qsTr("Error Code: %1 Error Address: %2").arg(typeof errCode !== "undefined" ? errCode : "")
                                                 .arg(typeof errAdr !== "undefined" ? errAdr : "")
    onAccepted: Qt.quit()
}

import QtQuick 2.15

// Shown when the loading page gave up waiting for the configurations or the server list.
MainError {
    objectName: "windowError"
    infoDialog: true
    text: qsTr("Warning!\nThe server list could not be loaded. Check your internet connection or proxy settings; the list is loaded again as soon as the connection works.")
    onAccepted: close()
}

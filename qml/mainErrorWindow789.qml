import QtQuick 2.15
import RORAzo 1.0

MainError {
    objectName: "windowError"
    text: qsTr("Warning!\nL2TP connection error has been fixed. Please restart your computer for the changes to take effect.\nSwitch to Auto?")
    onAccepted: {
        AppCore.connectContr.currentConType = ConnectionController.Auto
        close()
    }
    onRejected: close()
}

import QtQuick 2.15
import RORAzo 1.0

MainError {
    objectName: "windowError"
    text: qsTr("Warning!\nL2TP connection failed. There may be a problem sending data to the server.\nSwitch to Auto mode?")
    onAccepted: {
        AppCore.connectContr.currentConType = ConnectionController.Auto
        close()
    }
    onRejected: close()
}

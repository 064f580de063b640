import QtQuick 2.15
import RORAzo 1.0

MainError {
    objectName: "windowError"
    text: qsTr("Warning!\nThe connection was interrupted by the remote computer, or something is preventing the connection on the local computer, such as running applications, antivirus programs, Windows Defender, network problems/conflicts.\nSwitch to Auto mode?")
    onAccepted: {
        AppCore.connectContr.currentConType = ConnectionController.Auto
        close()
    }
    onRejected: close()
}

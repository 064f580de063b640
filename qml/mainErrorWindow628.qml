import QtQuick 2.15
import RORAzo 1.0

MainError {
    objectName: "windowError"
    text: qsTr("Warning!\nThe connection was interrupted by the remote computer, or something on the \nlocal computer is preventing the connection, such as running applications, firewalls, network problems/conflicts. If the applications are running in a virtual machine, \nlook at the network settings. L2TP/PPTP may not work with NAT technology.\nSwitch to Auto?")
    onAccepted: {
        AppCore.connectContr.currentConType = ConnectionController.Auto
        AppSettings.setTypeConnection(AppCore.connectContr.currentConType)
        close()
    }
    onRejected: close()
}

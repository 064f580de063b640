import QtQuick 2.15
import RORAzo 1.0

// The firewall could not be set up: the kill switch must not look as if it held.
MainError {
    objectName: "windowError"
    infoDialog: true
    text: qsTr("Warning!\nThe firewall could not be set up, so the kill switch and leak protection are not in force.")
          + (AppCore.firewallError ? "\n" + AppCore.firewallError : "")
    onAccepted: close()
}

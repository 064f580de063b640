import QtQuick 2.15

// Asks before connecting to a server that answers no echo.
DialogYesNo {
    id: dialog
    objectName: "downServerDialog"
    property string name: ""
    property int id: -1
    signal tryConnect(int id)
    tittle: qsTr("Attention")
    comment: qsTr("Server is temporarily unaccess, but you can try connect to it")
    yes: qsTr("TRY CONNECT")
    no: qsTr("CANCEL")
    buttonLayout: false
    onAccept: {
        close()
        tryConnect(dialog.id)
    }
    onDecline: close()
}

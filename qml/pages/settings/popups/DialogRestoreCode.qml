import QtQuick 2.15
import RORAzo 1.0

// The outcome of a restore by e-mail: which code to use now.
CodeDialog {
    id: dialog
    objectName: "dialogRestoreCode"
    // "login", "select", "expired" or "notactive"
    readonly property string dialogState: signedInAtFill ? "login" : codeState
    tittle: qsTr("Restore successful")
    comment: dialogState === "notactive" ? qsTr("You have not used code from %1 to %2. Use it?").arg(created).arg(daysText)
           : dialogState === "expired" ? qsTr("You have no codes to use. You can buy new code to use safe network.")
           : dialogState === "select" ? qsTr("You have active code from %1 for %2. Use it?").arg(activated).arg(daysText)
           : qsTr("You can see all you purchase at history.")
    yes: dialogState === "notactive" ? qsTr("Activate now") : dialogState === "expired" ? qsTr("Buy new code")
       : dialogState === "select" ? qsTr("Use it") : qsTr("Go to history")
    buttonLayout: false
}

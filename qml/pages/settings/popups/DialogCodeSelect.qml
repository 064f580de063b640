import QtQuick 2.15

// What to do with a code chosen in the purchase history.
CodeDialog {
    id: dialog
    objectName: "dialogCodeSelect"
    // "select", "expired" or "notactive"
    readonly property string dialogState: codeState
    tittle: dialogState === "select" ? qsTr("Select code %1").arg(code) : qsTr("Code %1").arg(code)
    comment: dialogState === "notactive"
             ? qsTr("Code from %1 to %2 has not yet been activated. You can activate it now and start using the application or do it later.").arg(created).arg(daysText)
             : dialogState === "expired"
               ? qsTr("The validity period of the code from %1 for %2 has expired. You can buy a new code to use the secure internet").arg(activated).arg(daysText)
               : qsTr("Code from %1 for %2. Use it?").arg(activated).arg(daysText)
    yes: dialogState === "notactive" ? qsTr("Activate now") : dialogState === "expired" ? qsTr("Buy new code") : qsTr("Use this code")
    buttonLayout: dialogState === "expired"
}

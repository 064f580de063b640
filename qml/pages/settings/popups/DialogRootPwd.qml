import QtQuick 2.15
import RORAzo 1.0

DialogInput {
    id: dialog
    property bool error: false
    property string wrongPwdText: ""
    readonly property string notCorrectText: qsTr("Password is not correct. Please try again.")
    readonly property string sameText: qsTr("Password is same")

    tittle: qsTr("Password for L2TP/PPTP")
    comment: error ? wrongPwdText : qsTr("Create password for L2TP/PPTP connection")
    commentRed: error
    accept: qsTr("Enter")
    cancel: qsTr("Cancel")
    pwdInput: true

    function showError(text) {
        wrongPwdText = text
        error = true
        open()
    }
    onAboutToShow: textEdit.text = AppSettings.pptpPwd
    Connections {
        target: dialog.textEdit
        function onTextEdited() { dialog.error = false }
    }
}

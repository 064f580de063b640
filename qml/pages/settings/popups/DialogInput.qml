import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../../parts"

SettingPopup {
    id: dialog
    property string tittle: ""
    property string comment: ""
    property bool commentRed: !field.acceptable
    property string input: ""
    property string accept: qsTr("OK")
    property string cancel: qsTr("Cancel")
    property bool cancelVisible: true
    property bool pwdInput: false
    property bool showPwd: false
    property alias textEdit: field
    signal accepted(string text)
    signal decline()

    onInputChanged: field.text = input
    onClosed: showPwd = false
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: Constants.spacing2x
        ZTText {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.tittle
            font.family: FontHelper.robotoBold.name
        }
        ZTText {
            objectName: "dialogComment"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.comment
            font.pixelSize: Constants.firstSpecialFontSize
            color: dialog.commentRed ? "#F14F4F" : "#263B47"
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: field.implicitHeight
            radius: Constants.baseRadius
            border.width: field.activeFocus ? 2 : 1
            border.color: !field.acceptable ? "#F14F4F" : (field.activeFocus ? "#1C98D7" : "#BAD4ED")
            ZTVTextInput {
                id: field
                objectName: "dialogField"
                anchors.left: parent.left
                anchors.right: eye.visible ? eye.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.input
                background: null
                echoMode: dialog.pwdInput && !dialog.showPwd ? TextInput.Password : TextInput.Normal
                onAccepted: dialog.accepted(text)
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            Text {
                id: eye
                visible: dialog.pwdInput
                anchors.right: parent.right
                anchors.rightMargin: Constants.spacing
                anchors.verticalCenter: parent.verticalCenter
                font.family: FontHelper.icons.name
                font.pixelSize: Constants.uiSecondButtonSize
                color: "#6F8589"
                text: dialog.showPwd ? "\uf070" : "\uf06e"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.showPwd = !dialog.showPwd
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Constants.spacing
            ZTButton {
                objectName: "dialogCancel"
                visible: dialog.cancelVisible
                enabled: dialog.cancelVisible
                currColScheme: colScheme.white
                text: dialog.cancel
                onClicked: dialog.decline()
            }
            ZTButton {
                objectName: "dialogAccept"
                text: dialog.accept
                // The button honours only the field's own validator; Return also the lazy one.
                onClicked: if (field.acceptableInput) dialog.accepted(field.text)
            }
        }
    }
}

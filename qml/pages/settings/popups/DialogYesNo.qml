import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../../parts"

// Closed by its users in their handlers, never by itself.
SettingPopup {
    id: dialog
    property string tittle: ""
    property string comment: ""
    property string yes: qsTr("Yes")
    property string no: qsTr("No")
    property bool infoDialog: false
    property bool buttonLayout: true
    signal accept()
    signal decline()

    contentItem: ColumnLayout {
        spacing: Constants.spacing2x
        ZTText {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.tittle
            font.pixelSize: Constants.firstFontSize
            font.family: FontHelper.robotoBold.name
            visible: text.length > 0
        }
        ZTText {
            objectName: "dialogComment"
            Layout.fillWidth: true
            // the layout gives the width; a wrapped text must not size itself from its parent too
            Layout.preferredWidth: dialog.availableWidth
            width: undefined
            text: dialog.comment
            font.pixelSize: Constants.firstSpecialFontSize
            visible: text.length > 0
        }
        GridLayout {
            Layout.fillWidth: true
            columns: dialog.buttonLayout ? 2 : 1
            columnSpacing: Constants.spacing
            rowSpacing: 0
            Repeater {
                model: dialog.infoDialog ? [dialog.yes] : [dialog.yes, dialog.no]
                Button {
                    objectName: index === 0 ? "dialogYes" : "dialogNo"
                    // side by side each takes what its text needs and they share the rest, so a
                    // long label is not cut because the other is short
                    Layout.fillWidth: dialog.buttonLayout
                    Layout.preferredWidth: implicitWidth
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: modelData
                    contentItem: Text {
                        text: parent.text
                        font.family: FontHelper.robotoRegular.name
                        font.pixelSize: Constants.titleSecondaryFontSize
                        color: "#1c98d7"
                        horizontalAlignment: dialog.buttonLayout ? Text.AlignHCenter : Text.AlignRight
                        // a label too long even so goes on a second line rather than being cut
                        wrapMode: Text.WordWrap
                    }
                    background: Rectangle { color: parent.hovered ? "#F0F7FB" : "transparent"; radius: Constants.baseRadius }
                    onClicked: index === 0 ? dialog.accept() : dialog.decline()
                }
            }
        }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0

TextField {
    id: field
    property var lazyValidator: null
    readonly property bool acceptable: text.length > 0
                                       && (lazyValidator ? lazyValidator.test(text) : acceptableInput)
    signal errorHappen()

    selectByMouse: true
    color: acceptable ? "#263B47" : "#F14F4F"
    font.family: FontHelper.robotoRegular.name
    font.pixelSize: Constants.firstFontSize

    function handleReturn(event) {
        event.accepted = true
        if (acceptable)
            accepted()
        else
            errorHappen()
    }
    Keys.onReturnPressed: handleReturn(event)
    Keys.onEnterPressed: handleReturn(event)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: menu.popup()
    }
    ContextMenu {
        id: menu
        MenuItem {
            text: qsTr("Copy")
            enabled: field.text.length > 0
            onTriggered: {
                if (field.selectedText.length === 0)
                    field.selectAll()
                field.copy()
            }
        }
        MenuItem {
            text: qsTr("Paste")
            enabled: field.canPaste
            onTriggered: field.paste()
        }
    }
    Component.onCompleted: forceActiveFocus()
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0

// Common base of the dialogs: modal, centred in the window's overlay, fading.
Popup {
    id: popup
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width - 2 * Constants.margins : implicitWidth
    modal: true
    focus: true
    margins: Constants.margins
    padding: Constants.margins
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 150 } }
    background: Rectangle {
        color: "white"
        radius: Constants.baseRadius
    }
}

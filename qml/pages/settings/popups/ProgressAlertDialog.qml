import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../../parts"

SettingPopup {
    id: dialog
    readonly property int inProgress: 0
    readonly property int ok: 1
    readonly property int failed: 2
    property int status: inProgress
    property Component _failed: failedMark
    signal canceled()

    closePolicy: Popup.NoAutoClose

    function completed(success) {
        status = success ? ok : failed
        closeTimer.restart()
    }
    onClosed: {
        closeTimer.stop()
        status = inProgress
    }
    Timer {
        id: closeTimer
        interval: 2000
        onTriggered: dialog.close()
    }
    Component {
        id: failedMark
        Text {
            horizontalAlignment: Text.AlignHCenter
            font.family: FontHelper.icons.name
            font.pixelSize: Constants.bigImageSize / 2
            color: "#F14F4F"
            text: "\uf00d"
        }
    }

    contentItem: ColumnLayout {
        spacing: Constants.spacing2x
        LoadingIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Constants.bigImageSize / 2
            Layout.preferredHeight: Constants.bigImageSize / 2
            visible: dialog.status === dialog.inProgress
            running: visible && dialog.visible
        }
        ZTButton {
            objectName: "progressCancel"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.status === dialog.inProgress
            text: qsTr("Cancel")
            onClicked: dialog.canceled()
        }
        Text {
            objectName: "progressOk"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.status === dialog.ok
            font.family: FontHelper.icons.name
            font.pixelSize: Constants.bigImageSize / 2
            color: "#79BC00"
            text: "\uf00c"
        }
        Loader {
            objectName: "progressFailed"
            Layout.alignment: Qt.AlignHCenter
            active: dialog.status === dialog.failed
            visible: active
            sourceComponent: dialog._failed
        }
    }
}

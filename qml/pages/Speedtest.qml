import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"
import "../components/footers"
import "settings/popups"

Rectangle {
    id: page
    objectName: "Speedtest"
    color: "#F0F7FB"

    Component.onDestruction: Speedtest.pause()

    function leave() {
        Speedtest.pause()
        page.StackView.view.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 15
        }
        Content {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "servers_speedtest"
        }
        SpeedtestButton {
            id: button
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            onPressed: {
                if (Speedtest.state === Speedtest.Running)
                    Speedtest.pause()
                else if (Speedtest.state === Speedtest.Paused)
                    continueDialog.open()
                else
                    Speedtest.start()
            }
        }
    }
    DialogYesNo {
        id: continueDialog
        objectName: "continueDialog"
        tittle: qsTr("Test")
        comment: qsTr("After last test network was changed, continue or start test again?")
        yes: qsTr("Continue test")
        no: qsTr("Start again")
        onAccept: {
            Speedtest.continueTesting()
            close()
        }
        onDecline: {
            Speedtest.stop()
            Speedtest.start()
            close()
        }
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.leave() }
    }
}

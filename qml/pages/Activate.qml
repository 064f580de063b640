import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import "../components"

// Activation page shown to a user without a code.
Rectangle {
    id: page
    objectName: "main_Activate"
    color: "#F0F7FB"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "main"
        }
        Content {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "content"
            currLoadLayout: 4
        }
        PreFooter {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.bottomMargin: 12
            currLayout: "text"
            currLoadLayout: 3
        }
        Footer {
            id: footer
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "big"
            currLoadLayout: 1
        }
    }
    Connections {
        target: header.childLayout
        function onGoSettings() { page.StackView.view.push("settings/SettingsMain.qml") }
    }
    Connections {
        target: footer.childLayout
        function onPressed() { page.StackView.view.push("SelectPayment.qml") }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"

// Tariffs; pushed from Activate on the main stack or from the codes page on the settings stack.
Rectangle {
    id: page
    objectName: "SelectPayment"
    color: "#F0F7FB"
    readonly property bool signedIn: AppCore.settingsContr.isLogin

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 3
        }
        Content {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "rates"
        }
        PreFooter {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.topMargin: 6
            Layout.bottomMargin: 12
            currLayout: "text"
            currLoadLayout: page.signedIn ? 11 : 6
        }
        Footer {
            id: footer
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "big"
            currLoadLayout: 3
        }
    }
    Binding {
        target: footer.childLayout
        property: "justStatusBar"
        value: page.signedIn
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: footer.childLayout
        function onPressed() { page.StackView.view.push("settings/SettingsEnterCode.qml") }
    }
    Connections {
        target: AppCore.settingsContr
        enabled: page.StackView.status === StackView.Active
        function onGoToPageEmptyError() { Notifier.show(qsTr("There was trouble trying to redirect on app page")) }
    }
}

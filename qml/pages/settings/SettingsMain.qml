import QtQuick 2.15
import QtQuick.Controls 2.15

// The settings: one page of the main stack with its own stack of settings pages.
Rectangle {
    id: page
    objectName: "SettingsMain"
    color: "#263B47"
    property alias settingsStack: settingsStack

    StackView {
        id: settingsStack
        objectName: "settingsStack"
        anchors.fill: parent
        initialItem: "FirstPage.qml"
    }
}

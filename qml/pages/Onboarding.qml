import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "../components"

Rectangle {
    id: page
    objectName: "main_Onboarding"
    color: "#F0F7FB"
    property int p: 0

    function goTo(index) {
        if (index < 0 || index > 2) {
            StackView.view.replace("Activate.qml")
            return
        }
        p = index
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "logo"
        }
        Content {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "content"
            currLoadLayout: page.p
        }
        PreFooter {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.bottomMargin: 12
            currLayout: "text"
            currLoadLayout: page.p
        }
        Footer {
            id: footer
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "half"
        }
    }
    Binding {
        target: footer.childLayout
        property: "page"
        value: page.p
        when: footer.childLayout !== null
    }
    Connections {
        target: footer.childLayout
        function onBoardChange(index) { page.goTo(index) }
    }
}

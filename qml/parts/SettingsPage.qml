import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import "../components"

// A dark settings page: a white back header and a scrolling column of rows.
Item {
    id: page
    property int headerIndex: 7
    property int headerHeight: 50
    default property alias rows: column.data
    property alias header: header
    signal back()
    onBack: StackView.view.pop()

    // The main window's page stack, which the settings page itself lives in.
    readonly property var mainStack: Window.window ? Window.window.pageStack : null

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: page.headerHeight
            currLayout: "back"
            currLoadLayout: page.headerIndex
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Column {
                id: column
                width: flick.width
            }
        }
    }
    Binding {
        target: header.childLayout
        property: "whiteText"
        value: true
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.back() }
    }
}

import QtQuick 2.15
import Constants 1.0

// Band loader: one of the components of prefooters/ chosen by currLayout.
Item {
    id: band
    readonly property var layouts: ({ text: "InfoText.qml", serv: "SelectedServer.qml", triple: "TextWith2Inputs.qml", input: "Input.qml", sort: "Sort.qml", double: "TextWithInput.qml" })
    property string currLayout: "text"
    property int currLoadLayout: 0
    property alias loader: bandLoader
    property alias childLayout: bandLoader.item
    width: parent ? parent.width : 0
    implicitHeight: bandLoader.item ? bandLoader.item.implicitHeight : 0
    Loader {
        id: bandLoader
        anchors.fill: parent
        source: band.layouts[band.currLayout] ? "prefooters/" + band.layouts[band.currLayout] : ""
        onLoaded: if (band.currLayout !== "serv") item.currLayout = Qt.binding(function() { return band.currLoadLayout })
    }
}

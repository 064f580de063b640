import QtQuick 2.15
import Constants 1.0

// Band loader: one of the components of footers/ chosen by currLayout.
Item {
    id: band
    readonly property var layouts: ({ half: "HalfButtons.qml", big: "BigButton.qml", time: "ConnectedTime.qml", connect: "ConnectionButton.qml" })
    property string currLayout: "half"
    property int currLoadLayout: 0
    property alias loader: bandLoader
    property alias childLayout: bandLoader.item
    width: parent ? parent.width : 0
    implicitHeight: bandLoader.item ? bandLoader.item.implicitHeight : 0
    Rectangle { anchors.fill: parent; color: "#FAFAFA" }
    Loader {
        id: bandLoader
        anchors.fill: parent
        source: band.layouts[band.currLayout] ? "footers/" + band.layouts[band.currLayout] : ""
        onLoaded: if (band.currLayout === "big") item.currLayout = Qt.binding(function() { return band.currLoadLayout })
    }
}

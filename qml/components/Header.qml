import QtQuick 2.15
import Constants 1.0

// Band loader: one of the components of headers/ chosen by currLayout.
Item {
    id: band
    readonly property var layouts: ({ logo: "SmallLogo.qml", main: "SettingsStatusInfo.qml", back: "BackInfo.qml" })
    property string currLayout: "logo"
    property int currLoadLayout: 0
    property alias loader: bandLoader
    property alias childLayout: bandLoader.item
    width: parent ? parent.width : 0
    height: 50
    Loader {
        id: bandLoader
        anchors.fill: parent
        source: band.layouts[band.currLayout] ? "headers/" + band.layouts[band.currLayout] : ""
        onLoaded: if (band.currLayout === "back") item.currLayout = Qt.binding(function() { return band.currLoadLayout })
    }
}

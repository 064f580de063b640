import QtQuick 2.15
import Constants 1.0

// Band loader: one of the components of contents/ chosen by currLayout.
Item {
    id: band
    readonly property var layouts: ({ content: "ImageWithText.qml", countries: "CountriesList.qml", servers: "ServersList.qml", rates: "RatesList.qml", servers_speedtest: "ServersListSpeedtest.qml" })
    property string currLayout: "content"
    property int currLoadLayout: 0
    property alias loader: bandLoader
    property alias childLayout: bandLoader.item
    width: parent ? parent.width : 0
    implicitHeight: 58
    Loader {
        id: bandLoader
        anchors.fill: parent
        source: band.layouts[band.currLayout] ? "contents/" + band.layouts[band.currLayout] : ""
        onLoaded: if (band.currLayout !== "servers") item.currLayout = Qt.binding(function() { return band.currLoadLayout })
    }
}

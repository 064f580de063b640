import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

// The selected-server strip with the favourite servers.
Column {
    id: strip
    property int currLayout: 0
    signal pressed()
    signal selectServer(int id)

    readonly property bool ready: AppCore.settingsContr.isLogin && AppCore.settingsContr.isConfigs
                                  && AppCore.servContr.isServers
    readonly property var favourites: AppCore.servContr.selectedServers ? AppCore.servContr.selectedServers.favouriteModel : null
    readonly property string value: {
        switch (AppCore.servContr.state) {
        case ServersController.Optimal: return qsTr("Optimal")
        case ServersController.CountrySelected: return AppCore.servContr.selectedCountry
        case ServersController.ServerSelected: return AppCore.servContr.selectedServer
        default: return ""
        }
    }
    width: parent ? parent.width : 0

    Rectangle {
        width: parent.width
        height: 3 * Constants.uiSecondButtonSize
        color: rowArea.containsMouse ? Qt.lighter("#DBEEF7", 1.04) : "#DBEEF7"
        Text {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: Constants.margins
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Server:")
            color: "#919191"
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
        }
        Text {
            objectName: "selectedServerValue"
            anchors.left: label.right
            anchors.right: arrow.left
            anchors.leftMargin: Constants.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: strip.value
            font.capitalization: Font.Capitalize
            color: "#263B47"
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
            elide: Text.ElideRight
        }
        Image {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: Constants.margins
            anchors.verticalCenter: parent.verticalCenter
            width: Constants.uiSecondButtonSize
            height: width
            source: "qrc:/images/ui/ic_arrow_right.svg"
            sourceSize: Qt.size(width * 2, height * 2)
        }
        MouseArea {
            id: rowArea
            objectName: "serverRow"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.pressed()
        }
    }
    ListView {
        id: favRow
        objectName: "favouritesRow"
        visible: count > 0
        width: parent.width
        height: visible ? 2.6 * Constants.uiSecondButtonSize : 0
        orientation: ListView.Horizontal
        spacing: Constants.spacing
        leftMargin: Constants.margins
        rightMargin: Constants.margins
        clip: true
        model: strip.favourites
        opacity: strip.ready ? 1 : 0.7
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: Button {
            objectName: "favouriteButton"
            enabled: strip.ready
            height: 1.8 * Constants.uiSecondButtonSize
            y: (favRow.height - height) / 2 - 2
            text: model.country + ", " + model.name
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.secondaryFontSize
            background: Rectangle { color: parent.hovered ? "#E4E6EB" : "#EEF0F3"; radius: Constants.baseRadius }
            onClicked: strip.selectServer(model.id)
        }
        WheelHandler {
            onWheel: favRow.flick(event.angleDelta.y * 8, 0)
        }
    }
    Line {}
}

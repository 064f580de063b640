import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0

// One country row: flag, name, server count and the arrow to its servers.
Rectangle {
    id: row
    property string name: ""
    property string isocode: ""
    property int count: 0
    property bool demo: false
    property bool isDown: false
    property alias selectArea: rowArea
    property alias goToServs: arrowArea
    width: parent ? parent.width : 0
    implicitHeight: 2 * Constants.uiSecondButtonSize + 2 * Constants.spacing2x
    color: rowArea.containsMouse || arrowArea.containsMouse ? "#DBEEF7" : "transparent"

    Image {
        id: flag
        anchors.left: parent.left
        anchors.leftMargin: Constants.margins
        anchors.verticalCenter: parent.verticalCenter
        width: 2.66 * Constants.uiSecondButtonSize
        height: 2 * Constants.uiSecondButtonSize
        source: row.isocode.length > 0 ? "qrc:/images/flags64/" + row.isocode + ".png" : ""
        fillMode: Image.PreserveAspectFit
    }
    Column {
        anchors.left: flag.right
        anchors.leftMargin: Constants.spacing2x
        anchors.right: arrow.left
        anchors.rightMargin: Constants.spacing
        anchors.verticalCenter: parent.verticalCenter
        ZTText {
            objectName: "countryName"
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            text: row.name
            color: row.demo ? "#FEB950" : row.isDown ? "lightgray" : "#263B47"
        }
        ZTText {
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: Constants.secondaryFontSize
            font.weight: Font.ExtraLight
            text: qsTr("%n server(s)", "", row.count)
        }
    }
    MouseArea {
        id: rowArea
        objectName: "countryRow_" + row.isocode
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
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
        MouseArea {
            id: arrowArea
            objectName: "countryArrow_" + row.isocode
            anchors.fill: parent
            anchors.margins: -Constants.spacing
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: row.isDown
        color: "lightgray"
        opacity: 0.3
    }
}

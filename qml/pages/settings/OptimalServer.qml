import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../components"
import "../../parts"

// Which servers the optimal choice may draw from.
Item {
    id: page
    objectName: "settings_OptimalServer"
    // Open countries by code, for as long as the page lives.
    property var opened: ({})
    readonly property var servers: AppCore.servContr.selectedServers

    function toggle(code) {
        var next = Object.assign({}, opened)
        next[code] = !next[code]
        opened = next
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 17
        }
        SettingsElement {
            id: showOptimal
            objectName: "rowShowOptimal"
            Layout.fillWidth: true
            arrow: false
            tittle: qsTr("Show optimal server on status bar")
            Component.onCompleted: {
                checked = AppSettings.showOptimalServer
                ready = true
            }
            property bool ready: false
            onCheckedChanged: if (ready) AppSettings.showOptimalServer = checked
        }
        Line { color: "#67757E" }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ListView {
                id: view
                objectName: "optimalView"
                model: AppCore.servContr.countries.filterByName
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    id: country
                    width: view.width - scroll.ScrollBar.vertical.width
                    height: head.height + serverColumn.height
                    readonly property bool open: page.opened[model.isocode] === true
                    readonly property var serverList: model.servers
                    Item {
                        id: head
                        width: parent.width
                        height: 2 * Constants.uiFirstButtonSize + Constants.spacing2x
                        MouseArea {
                            objectName: "optimalCountry_" + model.isocode
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.toggle(model.isocode)
                        }
                        CheckBox {
                            id: countryCheck
                            objectName: "optimalCheck_" + model.isocode
                            anchors.left: parent.left
                            anchors.leftMargin: Constants.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            checked: model.isOptimal
                            onClicked: model.isOptimal = checked
                        }
                        Image {
                            id: flag
                            anchors.left: countryCheck.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48 * Constants.scale * 0.6
                            height: 36 * Constants.scale * 0.6
                            source: "qrc:/images/flags64/" + model.isocode + ".png"
                            fillMode: Image.PreserveAspectFit
                        }
                        Column {
                            anchors.left: flag.right
                            anchors.leftMargin: Constants.spacing
                            anchors.right: arrow.left
                            anchors.verticalCenter: parent.verticalCenter
                            ZTText {
                                horizontalAlignment: Text.AlignLeft
                                color: "white"
                                elide: Text.ElideRight
                                wrapMode: Text.NoWrap
                                text: model.name
                            }
                            ZTText {
                                horizontalAlignment: Text.AlignLeft
                                color: "white"
                                font.pixelSize: Constants.secondaryFontSize
                                text: qsTr("%n server(s)", "", model.count)
                            }
                        }
                        Image {
                            id: arrow
                            anchors.right: parent.right
                            anchors.rightMargin: Constants.margins
                            anchors.verticalCenter: parent.verticalCenter
                            width: Constants.uiSecondButtonSize
                            height: width
                            rotation: country.open ? 90 : 0
                            source: "qrc:/images/ui/ic_arrow_right_white.svg"
                            sourceSize: Qt.size(width * 2, height * 2)
                            Behavior on rotation { NumberAnimation { duration: 150 } }
                        }
                    }
                    ListView {
                        id: serverColumn
                        y: head.height
                        width: parent.width
                        height: contentHeight
                        interactive: false
                        model: country.open ? country.serverList : null
                        delegate: Item {
                            width: serverColumn.width
                            height: 1.6 * Constants.uiFirstButtonSize
                            CheckBox {
                                id: serverCheck
                                objectName: "optimalServerCheck_" + model.id
                                anchors.left: parent.left
                                anchors.leftMargin: 3 * Constants.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                checked: model.isOptimal
                                onClicked: model.isOptimal = checked
                            }
                            Rectangle {
                                id: tile
                                anchors.left: serverCheck.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 3.4 * Constants.uiSecondButtonSize
                                height: 1.4 * Constants.uiSecondButtonSize
                                radius: Constants.baseRadius
                                color: "#6F8589"
                                ZTText {
                                    anchors.centerIn: parent
                                    color: "white"
                                    font.pixelSize: Constants.thirdFontSize
                                    wrapMode: Text.NoWrap
                                    text: model.isocode + " " + model.id
                                }
                            }
                            Text {
                                objectName: "optimalServerName_" + model.id
                                anchors.left: tile.right
                                anchors.leftMargin: Constants.spacing
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                color: "white"
                                font.family: FontHelper.robotoRegular.name
                                font.pixelSize: Constants.secondaryFontSize
                                elide: Text.ElideRight
                                text: model.name
                            }
                        }
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: selectButton.height + 2 * Constants.spacing
            ZTButton {
                id: selectButton
                objectName: "selectAllButton"
                anchors.right: parent.right
                anchors.rightMargin: Constants.margins
                anchors.verticalCenter: parent.verticalCenter
                currColScheme: 0
                text: page.servers.selected ? qsTr("Deselect") : qsTr("Select all")
                onClicked: page.servers.selectAll(!page.servers.selected)
            }
        }
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Binding {
        target: header.childLayout
        property: "whiteText"
        value: true
    }
}

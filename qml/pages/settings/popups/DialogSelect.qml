import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Constants 1.0
import RORAzo 1.0
import "../../../parts"

SettingPopup {
    id: dialog
    property string tittle: ""
    property string comment: ""
    property var optionsModel: ["Auto", "OpenVPN", "IKEv2"]
    property int defaultIndex: 0
    signal select(string selected, int index)

    contentItem: ColumnLayout {
        spacing: Constants.spacing
        ZTText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.tittle
            font.family: FontHelper.robotoBold.name
        }
        ZTText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.comment
            font.pixelSize: Constants.firstSpecialFontSize
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 200)
            clip: true
            model: dialog.optionsModel
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > 200 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            delegate: ItemDelegate {
                id: option
                width: list.width
                text: modelData
                font.family: FontHelper.robotoRegular.name
                font.pixelSize: Constants.firstFontSize
                // a long option wraps beside the mark instead of running under it
                contentItem: Text {
                    objectName: "optionText"
                    rightPadding: option.indicator.width + option.spacing
                    text: option.text
                    font: option.font
                    color: option.palette.text
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }
                indicator: Rectangle {
                    x: parent.width - width - parent.rightPadding
                    y: (parent.height - height) / 2
                    width: Constants.uiFirstButtonSize
                    height: width
                    radius: width / 2
                    border.color: "#1C98D7"
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        visible: index === dialog.defaultIndex
                        font.family: FontHelper.icons.name
                        font.pixelSize: parent.width * 0.6
                        color: "#1C98D7"
                        text: "\uf00c"
                    }
                }
                onClicked: {
                    dialog.defaultIndex = index
                    dialog.select(modelData, index)
                }
            }
        }
    }
}

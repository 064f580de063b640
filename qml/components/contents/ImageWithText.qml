import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

Item {
    id: content
    property int currLayout: 0
    readonly property var pictures: ({
        0: "Onb_st_1.svg", 1: "Onb_st_2.svg", 2: "Onb_st_3.svg", 3: "Main.svg",
        6: "Recover code.svg", 7: "Connect.svg", 11: "Apply code.svg",
        13: "ic_connecting.png", 14: "Restore code.svg"
    })
    readonly property var texts: ({
        0: qsTr("Secure connection"),
        1: qsTr("Blocked content is fully available"),
        2: qsTr("Fast internet connection"),
        3: qsTr("Just connect to uncensored and secure internet"),
        6: qsTr("Enter the mail to which you want to recover the code"),
        7: qsTr("Your connection is completely anonymous and secure"),
        11: qsTr("Enter the code in the field below to activate it"),
        13: qsTr("Create a secure connection to the VPN server"),
        14: qsTr("Enter the code in the box below to regain access")
    })
    // The picture is rasterised at the most it is ever drawn, in the screen's pixels: a bigger source
    // only costs memory, a smaller one sharpness.
    readonly property int pictureSide: Math.max(1, Math.ceil(Constants.bigImageSize * Screen.devicePixelRatio))
    implicitHeight: 58

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Item {
            Layout.preferredHeight: 32
            Layout.minimumHeight: 6
            Layout.fillHeight: true
        }
        Item {
            id: pictureArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: Constants.bigImageSize
            Layout.maximumHeight: Constants.bigImageSize
            readonly property bool roomy: height > Constants.bigImageSize / 2
            Image {
                id: picture
                objectName: "contentPicture"
                // The area stays in the layout; only the picture fades out when cramped.
                opacity: pictureArea.roomy ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height, Constants.bigImageSize)
                height: width
                fillMode: Image.PreserveAspectFit
                source: content.pictures[content.currLayout] ? "image://mipmapped/images/ui/" + content.pictures[content.currLayout] : ""
                sourceSize: Qt.size(content.pictureSide, content.pictureSide)
                smooth: true
                mipmap: true
                Image {
                    // The flag of the public address's country on the connected picture.
                    readonly property string code: AppCore.settingsContr.ipInfo ? AppCore.settingsContr.ipInfo.countryCode : ""
                    objectName: "ipFlag"
                    visible: content.currLayout === 7 && code.length === 2
                    source: visible ? "qrc:/images/flags64/" + code + ".png" : ""
                    x: (picture.width - picture.paintedWidth) / 2 + 60 * scale
                    y: 72 * scale
                    width: 40
                    height: 30
                    scale: Math.min(picture.width, picture.height) / 160
                    transformOrigin: Item.TopLeft
                }
            }
        }
        Item {
            Layout.preferredHeight: 32
            Layout.minimumHeight: 6
            Layout.fillHeight: true
        }
        ZTText {
            objectName: "contentText"
            Layout.fillWidth: true
            Layout.leftMargin: Constants.margins
            Layout.rightMargin: Constants.margins
            text: content.texts[content.currLayout] || ""
            font.pixelSize: Constants.firstFontSize
        }
    }
}

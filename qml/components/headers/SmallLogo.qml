import QtQuick 2.15
import Constants 1.0

Item {
    property int currLayout: 0
    Image {
        anchors.centerIn: parent
        height: Constants.uiSecondButtonSize
        fillMode: Image.PreserveAspectFit
        source: "qrc:/images/ui/logo_ztv_text.png"
        smooth: true
        mipmap: true
    }
}

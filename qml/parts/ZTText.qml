import QtQuick 2.15
import Constants 1.0
import RORAzo 1.0

Text {
    width: parent ? parent.width : implicitWidth
    padding: 0
    font.family: FontHelper.robotoRegular.name
    font.pixelSize: Constants.firstFontSize
    color: "#263B47"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0

Button {
    id: control
    readonly property var colScheme: ({ blue: 0, white: 1, red: 2, gray: 3, transparent: 4 })
    property int currColScheme: colScheme.blue
    property bool blocked: false
    property int borderWidth: 0

    readonly property color baseColor: {
        switch (currColScheme) {
        case colScheme.white: return "#FAFAFA"
        case colScheme.red: return "#FEAD45"
        case colScheme.gray: return hovered ? "#8FA5AB" : "#697C81"
        case colScheme.transparent: return "transparent"
        default: return blocked ? "#9bbac4" : (hovered ? "#55C6FF" : "#1C98D7")
        }
    }
    readonly property color textColor: currColScheme === colScheme.blue || currColScheme === colScheme.red
                                       || currColScheme === colScheme.gray ? "white" : "#1C98D7"

    padding: Constants.margins
    hoverEnabled: true
    // a click must not take the focus from the field the user is typing in
    focusPolicy: Qt.TabFocus
    font.family: FontHelper.robotoRegular.name
    font.pixelSize: Constants.firstFontSize

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 2 * Constants.uiFirstButtonSize
        radius: Constants.baseRadius
        color: control.baseColor
        border.width: control.borderWidth
        border.color: "#1C98D7"
        // The blue scheme is flat; the others get a light vertical gradient.
        gradient: control.currColScheme === control.colScheme.blue
                  || control.currColScheme === control.colScheme.transparent ? null : shade
        Gradient {
            id: shade
            GradientStop { position: 0.0; color: Qt.lighter(control.baseColor, 1.06) }
            GradientStop { position: 1.0; color: Qt.darker(control.baseColor, 1.04) }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}

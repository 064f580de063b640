pragma Singleton
import QtQuick 2.15
import RORAzo 1.0

// Sizes in device pixels: logical value times the monitor scale. The int
// properties drop the fraction on purpose.
QtObject {
    readonly property real scale: typeof WindowScaler !== "undefined" && WindowScaler.scale > 0 ? WindowScaler.scale : 1.0

    readonly property int titleFontSize: 20 * scale
    readonly property int titleSecondaryFontSize: 12 * scale
    readonly property int firstFontSize: 14 * scale
    readonly property int firstSpecialFontSize: 11 * scale
    readonly property int secondaryFontSize: 10 * scale
    readonly property int thirdFontSize: 9 * scale
    readonly property int bigImageSize: 120 * scale
    readonly property int backButtonSize: 18 * scale
    readonly property int uiFirstButtonSize: 18 * scale
    readonly property int uiSecondButtonSize: 14 * scale
    readonly property int uiThirdButtonSize: 9 * scale
    readonly property int padding: 11 * scale
    readonly property real baseRadius: 4.5 * scale
    readonly property int leftMargin: 12 * scale
    readonly property int rightMargin: 12 * scale
    readonly property int topMargin: 12 * scale
    readonly property int bottomMargin: 12 * scale
    readonly property int margins: 12 * scale
    readonly property int spacing: 6 * scale
    readonly property int spacing1_5x: 1.5 * spacing
    readonly property int spacing2x: 2 * spacing
    readonly property size windowSize: Qt.size(291, 476)
}

pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property FontLoader icons: FontLoader { source: "qrc:/fonts/AwesomeRegular.ttf" }
    // One icon font file serves both weights: loaded once, under one name.
    readonly property FontLoader iconsPressed: icons
    readonly property FontLoader robotoRegular: FontLoader { source: "qrc:/fonts/Roboto-Regular.ttf" }
    readonly property FontLoader robotoBold: FontLoader { source: "qrc:/fonts/Roboto-Bold.ttf" }
}

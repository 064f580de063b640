pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property FontLoader icons: FontLoader { source: "qrc:/fonts/AwesomeRegular.ttf" }
    readonly property FontLoader iconsPressed: FontLoader { source: "qrc:/fonts/AwesomeSolid.ttf" }
    readonly property FontLoader robotoRegular: FontLoader { source: "qrc:/fonts/Roboto-Regular.ttf" }
    readonly property FontLoader robotoBold: FontLoader { source: "qrc:/fonts/Roboto-Bold.ttf" }
}

import QtQuick 2.15
import QtQuick.Window 2.15
import RORAzo 1.0

Window {
    width: 291
    height: 476
    visible: true
    title: "Zentrava VPN"

    Component.onCompleted: AppCore.init()
}

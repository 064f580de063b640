import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    width: 291
    height: 476
    visible: true
    title: "Zentrava VPN"
}

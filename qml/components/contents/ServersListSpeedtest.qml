import QtQuick 2.15
import QtQuick.Controls 2.15
import RORAzo 1.0
import "../../parts"

// Every server of the catalogue for the speed test; placeholders have no row.
Item {
    id: list
    property int currLayout: 0
    Component.onCompleted: AppCore.servContr.refreshServers("")

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ListView {
            id: view
            objectName: "speedtestView"
            model: AppCore.servContr.selectedServers
            boundsBehavior: Flickable.StopAtBounds
            delegate: Loader {
                width: view.width
                active: !model.demo
                visible: active
                height: active && item ? item.implicitHeight : 0
                sourceComponent: ServerDelegateSpeedtest {
                    serverId: model.id
                    name: model.name
                    isocode: model.isocode
                    ping: model.ping
                    demo: model.demo
                }
            }
        }
    }
}

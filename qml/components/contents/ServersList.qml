import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"
import "../../pages/settings/popups"

// The servers of the refreshed country in the chosen order.
Item {
    id: list
    property int currLayout: 0
    signal selectserver(int id)

    function attempt(id) {
        if (AppCore.servContr.isLastServerSame(id) && AppCore.connectContr.status !== ConnectionController.Disconnected)
            return
        list.selectserver(id)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ListView {
            id: view
            objectName: "serversView"
            model: AppCore.servContr.selectedServers.sortModel
            boundsBehavior: Flickable.StopAtBounds
            delegate: ServerDelegate {
                width: view.width - scroll.ScrollBar.vertical.width
                serverId: model.id
                number: index + 1
                name: model.name
                isocode: model.isocode
                ping: model.ping
                signalStrength: model.signalStrength
                demo: model.demo
                isDown: model.isDown
                area.onClicked: {
                    if (demo) {
                        blocked.open()
                    } else if (isDown) {
                        down.name = name
                        down.id = serverId
                        down.open()
                    } else {
                        list.attempt(serverId)
                    }
                }
            }
        }
    }
    BlockedServerDialog { id: blocked }
    DownServerDialog {
        id: down
        onTryConnect: list.attempt(id)
    }
    Connections {
        target: AppCore.testServer ? AppCore.testServer : null
        ignoreUnknownSignals: true
        function onToQMLTcpSocManServChoose(n) { list.selectserver(AppCore.servContr.getServerIdByNumberMas(n)) }
    }
}

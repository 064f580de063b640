import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"
import "../../pages/settings/popups"

// Automatic or manual choice, then the countries.
Item {
    id: list
    property int currLayout: 0
    signal selectcountry(string code)
    signal showservs(string code)

    readonly property bool hasServers: AppCore.servContr.isServers
    property bool manual: AppCore.servContr.state !== ServersController.Optimal

    function chooseAutomatically() {
        list.manual = false
        AppSettings.setStartServerByName("")
        AppSettings.setStartServerID(-1)
        AppCore.servContr.countrySelected("")
    }
    function chooseManually() { list.manual = true }

    Column {
        id: choice
        width: parent.width
        CheckWithComment {
            id: automatically
            objectName: "automatically"
            width: parent.width
            text: qsTr("Automatically")
            comment: qsTr("Selection of the optimal server with better performance")
            textColor: "#263B47"
            commentColor: "#6F8589"
            indicatorColor: "#1C98D7"
            checked: !list.manual
            onClicked: { checked = Qt.binding(function() { return !list.manual }); list.chooseAutomatically() }
        }
        CheckWithComment {
            objectName: "manually"
            width: parent.width
            text: qsTr("Manually")
            comment: qsTr("Choosing a server with the necessary parameters from the list")
            textColor: "#263B47"
            commentColor: "#6F8589"
            indicatorColor: "#1C98D7"
            checked: list.manual
            onClicked: { checked = Qt.binding(function() { return list.manual }); list.chooseManually() }
        }
        Line {}
    }
    ZTText {
        objectName: "loadingServers"
        anchors.top: choice.bottom
        anchors.topMargin: Constants.margins
        visible: !list.hasServers && list.manual
        font.pixelSize: 20
        text: qsTr("Loading servers data...")
    }
    ScrollView {
        id: scroll
        anchors.top: choice.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        visible: list.hasServers && list.manual
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ListView {
            id: view
            objectName: "countriesView"
            model: AppCore.servContr.countries.filterByName
            boundsBehavior: Flickable.StopAtBounds
            delegate: CountriesDelegate {
                width: view.width - scroll.ScrollBar.vertical.width
                name: model.name
                isocode: model.isocode
                count: model.count
                demo: model.demo
                isDown: model.isDown
                selectArea.onClicked: {
                    if (demo)
                        blocked.open()
                    else if (!isDown)
                        list.selectcountry(isocode)
                }
                goToServs.onClicked: list.showservs(isocode)
            }
            MouseArea {
                // the wheel moves the list by 2 % of its length a step
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: {
                    var step = 0.02 * Math.max(0, view.contentHeight - view.height)
                    var y = view.contentY - (wheel.angleDelta.y > 0 ? step : -step)
                    view.contentY = Math.max(0, Math.min(Math.max(0, view.contentHeight - view.height), y))
                }
            }
        }
    }
    BlockedServerDialog { id: blocked }
    Connections {
        target: AppCore.testServer ? AppCore.testServer : null
        ignoreUnknownSignals: true
        function onToQMLTcpSocManCountryChoose(n) { list.selectcountry(AppCore.servContr.getCountryByNumberMas(n)) }
        function onToQMLTcpSocketConnectButtonPushed() { list.chooseAutomatically() }
        function onToQMLTcpSocketManualyButtonPushed() { list.chooseManually() }
    }
}

import QtQuick 2.15
QtObject {
    enum State { Optimal, CountrySelected, ServerSelected }
    property int state: 0
    property bool isServers: true
    property QtObject currentServer: QtObject {
        property bool isFavourite: false
        property var publicIPList: ["127.0.0.1"]
    }
    property string selectedCountry: "Localland"
    property string selectedServer: "Loopback 1"
    property QtObject selectedServers: QtObject { property var favouriteModel: null }
    function countrySelected(code) { state = code ? 1 : 0; ++picks }
    property int picks: 0
    function serverSelected(id) { state = 2 }
    function isLastServerSame(id) { return false }
}

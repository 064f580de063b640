pragma Singleton
import QtQuick 2.15
QtObject {
    property bool showOptimalServer: false
    property string pptpPwd: ""
    property bool minimizeAfterConnection: false
    function getMinimizeAfterConnection() { return minimizeAfterConnection }
    property int storedType: -1
    function setTypeConnection(t) { storedType = t }
    function setStartServerByName(n) {}
    function setStartServerID(id) {}
    function setLastUsedServerId(id) {}
    function setLastUsedServerCode(c) {}
}

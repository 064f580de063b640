pragma Singleton
import QtQuick 2.15
QtObject {
    property QtObject settingsContr: QtObject {
        property bool isLogin: false
        property bool isConfigs: false
        property bool authorized: false
        property var privateIps: []
        property string currentSelectedIP: ""
        property CodeInfo currentCode: CodeInfo {}
        property IpInfo ipInfo: IpInfo {}
        signal rpwdChanged(bool success)
        signal l2tpPptpPwdIsNotCorrect()
        signal l2tpPptpPwdIsSame()
        signal changeIPCompleted(bool ok)
        property string lastRpwd: ""
        function setRpwd(text) { lastRpwd = text }
        function copyTextToClipboard(text) {}
        function updateIP() {}
        function setCurrentIP(ip) {}
    }
    property ServersController servContr: ServersController {}
    property ConnectionController connectContr: ConnectionController {}
    property int initCalls: 0
    function init() { ++initCalls }
    function closeApp() {}
}

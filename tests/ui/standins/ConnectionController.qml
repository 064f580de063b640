import QtQuick 2.15
QtObject {
    enum State { Disconnected, Connecting, Connected, Reconnecting }
    enum ConnectType { Auto = 1, OpenVPNTCP = 2, OpenVPNUDP = 4, L2TP = 8, PPTP = 16, WireGuard = 32 }
    property int status: 0
    property int secondsFromStart: 0
    property var bytesInOut: []
    property string currentSelectedIP: ""
    property int currentConType: 2
    property QtObject connection: null
    property int connectCalls: 0
    signal connected()
    signal disconnected()
    signal needPptpPassword()
    property Timer upTimer: Timer { interval: 500; onTriggered: { status = 2; connected() } }
    function connect() { ++connectCalls; status = 1; upTimer.restart() }
    function disconnect() { upTimer.stop(); status = 0; bytesInOut = []; disconnected() }
}

import QtQuick 2.15
import RORAzo 1.0

// Base of the two code-result dialogs: the history entry they were filled from.
DialogYesNo {
    property string code: ""
    property int days: 0
    property int remain: -1
    property string created: ""
    property string activated: ""
    property bool signedInAtFill: false
    readonly property string codeState: remain > 0 ? "select" : remain === 0 ? "expired" : "notactive"
    readonly property string daysText: qsTr("%n day(s)", "", days)

    function setCode(entry) {
        code = entry.code !== undefined ? entry.code : ""
        days = entry.days !== undefined ? entry.days : 0
        remain = entry.remain !== undefined ? entry.remain : -1
        created = entry.created !== undefined ? entry.created : ""
        activated = entry.activated !== undefined ? entry.activated : ""
        signedInAtFill = AppCore.settingsContr.isLogin
    }
    no: qsTr("Don't do anything")
}

import QtQuick 2.15
QtObject {
    enum CodeStatus { NotEnteredCode, NotActivated, Expired, Activated }
    property string code: ""
    property int remain: 0
    property int sessionsCount: 0
    property int status: 0
}

pragma Singleton
import QtQuick 2.15

// Until AppCore publishes its controllers, the UI test hands the real controllers to the
// pages through this object. Remove it when AppCore has settingsContr, servContr, connectContr.
QtObject {
    property QtObject settingsContr: null
    property QtObject servContr: null
    property QtObject connectContr: null
    property int initCalls: 0
    function init() { ++initCalls }
    property int closeCalls: 0
    function closeApp() { ++closeCalls }
}

import QtQuick 2.15
import QtQuick.Window 2.15
import RORAzo 1.0

// The base of the main window: fixed logical size scaled for the monitor, centred
// on the screen under the mouse cursor.
Window {
    id: win
    property real windowLogicalWidth: 291
    property real windowLogicalHeight: 476
    // The largest size up to the logical one that fits the screen; the scaler multiplies it by the
    // monitor scale.
    property alias maxSize: windowMaxSize

    WindowMaxSize {
        id: windowMaxSize
        window: win
        preferredSize: Qt.size(win.windowLogicalWidth, win.windowLogicalHeight)
        scaleBy: WindowMaxSize.Height
    }

    function getScreenContainingMouseCursor() {
        var screens = Qt.application.screens
        var pos = QtHelpers.getCursorPos()
        for (var i = 0; i < screens.length; ++i) {
            var s = screens[i]
            if (pos.x >= s.virtualX && pos.x < s.virtualX + s.width
                    && pos.y >= s.virtualY && pos.y < s.virtualY + s.height)
                return s
        }
        return screens.length > 0 ? screens[0] : null
    }

    function centerOnActiveScreen() {
        var s = getScreenContainingMouseCursor()
        if (!s)
            return
        win.screen = s
        win.x = s.virtualX + (s.width - win.width) / 2
        win.y = s.virtualY + (s.height - win.height) / 2
        console.log("window position", win.x, win.y)
    }

    function open() {
        if (!win.visible) {
            centerOnActiveScreen()
            if (!win.activeFocusItem && win.contentItem.nextItemInFocusChain)
                win.contentItem.nextItemInFocusChain(true).forceActiveFocus()
        }
        win.show()
        win.raise()
        win.requestActivate()
    }

    Component.onCompleted: {
        WindowScaler.logicalSize = Qt.binding(function() { return windowMaxSize.effectiveSize })
        WindowScaler.targetWindow = win
        WindowScaler.closeClicked.connect(win.hide)
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Constants 1.0
import RORAzo 1.0
import "parts"
import "pages/settings/popups"

DecoratedWindow {
    id: root
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.CustomizeWindowHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint | Qt.MSWindowsFixedSizeDialogHint
    windowLogicalWidth: Constants.windowSize.width
    windowLogicalHeight: Constants.windowSize.height
    color: "#F0F7FB"
    // The application's display name; a second instance finds the window by it.
    title: "Zentrava VPN"

    property var errorWin: undefined
    property alias pageStack: pageStack
    // Error windows that exist; any other reported value opens nothing.
    readonly property var errorWindowValues: ["619", "628", "789", "809"]

    function showWindow() {
        if (visibility === Window.Hidden || visibility === Window.Minimized)
            open()
        else
            hide()
    }

    function close() {
        console.log("closing app")
        AppCore.closeApp()
    }

    function createErrowWindow(qmlName) {
        if (errorWin) {
            errorWin.destroy()
            errorWin = undefined
        }
        var component = Qt.createComponent(Qt.resolvedUrl(qmlName))
        var finish = function() {
            if (component.status === Component.Ready) {
                errorWin = component.createObject(null, { visible: true })
                if (errorWin)
                    errorWin.show()
            } else if (component.status === Component.Error) {
                console.log(component.errorString())
            }
        }
        if (component.status === Component.Loading)
            component.statusChanged.connect(finish)
        else
            finish()
    }

    function onConnectionError(value) {
        var text = String(value)
        if (errorWindowValues.indexOf(text) < 0) {
            console.log("No error window for", text)
            return
        }
        createErrowWindow("mainErrorWindow" + text + ".qml")
    }

    function findPage(name) {
        return pageStack.find(function(item) { return item.objectName === name })
    }

    function showPage(name, file) {
        if (visibility === Window.Hidden || visibility === Window.Minimized)
            open()
        var page = findPage(name)
        if (!page) {
            pageStack.pop(null)
            page = pageStack.push(file)
        } else {
            pageStack.pop(page)
        }
        return page
    }

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: "pages/LoadingPage.qml"
        onDepthChanged: console.log("page stack depth", depth)

        pushEnter: Transition { NumberAnimation { property: "x"; from: -pageStack.width; to: 0; duration: 250; easing.type: Easing.OutQuad } }
        pushExit: Transition { NumberAnimation { property: "x"; from: 0; to: pageStack.width; duration: 250; easing.type: Easing.OutQuad } }
        popEnter: Transition { NumberAnimation { property: "x"; from: pageStack.width; to: 0; duration: 250; easing.type: Easing.OutQuad } }
        popExit: Transition { NumberAnimation { property: "x"; from: 0; to: -pageStack.width; duration: 250; easing.type: Easing.OutQuad } }
        replaceEnter: pushEnter
        replaceExit: pushExit
    }

    // The expired-code notice is not needed to draw the loading page: it is loaded (by file, so that
    // the window's own load does not compile it) once the first frame is drawn, or at once when the
    // code is found expired before that.
    Loader {
        id: expiredLoader
        onLoaded: {
            item.objectName = "expiredDialog"
            item.infoDialog = true
            item.tittle = Qt.binding(function() { return qsTr("Code %1 is expired").arg(AppCore.settingsContr.currentCode.code) })
            item.comment = Qt.binding(function() { return qsTr("Code is expired, renew it or buy new one") })
            item.yes = Qt.binding(function() { return qsTr("OK") })
            item.accept.connect(item.close)
        }
    }
    function loadExpiredDialog() {
        if (!expiredLoader.item)
            expiredLoader.source = "pages/settings/popups/DialogYesNo.qml"
    }
    function openExpiredDialog() {
        loadExpiredDialog()
        expiredLoader.item.open()
    }

    // The toast is not needed to show the loading page: it is set up once the first frame has been drawn.
    property bool started: false
    function finishStart() {
        if (started)
            return
        started = true
        loadExpiredDialog()
        Notifier.parent = pageStack.Overlay.overlay
        Notifier.fontSize = Qt.binding(function() { return Constants.firstSpecialFontSize })
        Notifier.radius = Qt.binding(function() { return Constants.baseRadius })
        Notifier.padding = Qt.binding(function() { return Constants.padding })
    }
    onAfterAnimating: if (!started) Qt.callLater(finishStart)
    // In case no frame is ever drawn (a window that never shows).
    Timer { interval: 2000; running: !root.started; onTriggered: root.finishStart() }

    Connections {
        target: AppCore.settingsContr.currentCode
        function onStatusChanged() {
            if (AppCore.settingsContr.currentCode.status === CodeInfo.Expired)
                root.openExpiredDialog()
        }
    }
    Connections {
        target: AppCore.connectContr
        function onConnected() {
            if (AppSettings.getMinimizeAfterConnection()) {
                root.hide()
                if (typeof SystemTray !== "undefined")
                    SystemTray.showMessage(qsTr("Connected"))
            }
        }
    }
    Connections {
        target: AppCore.connectContr.connection
        ignoreUnknownSignals: true
        function onErrorOccurred(value) { root.onConnectionError(value) }
    }
    Connections {
        target: typeof SystemTray !== "undefined" ? SystemTray : null
        ignoreUnknownSignals: true
        function onSignalConnect() {
            var page = root.showPage("main_Connect", "pages/Connect.qml")
            if (page)
                page.buttonPressed()
        }
        function onSignalSettings() { root.showPage("SettingsMain", "pages/settings/SettingsMain.qml") }
        function onSignalShow() { root.showWindow() }
        function onSignalIconActivated() { root.showWindow() }
        function onSignalQuit() { root.close() }
        function onMessageClicked() { root.open() }
    }

    // The test port's kill-switch command: off ("Never") becomes on with the connected VPN; any
    // mode that is on becomes off.
    Connections {
        target: AppCore.testServer
        function onToQML_EnableDisableKillSwitch() {
            AppSettings.killSwitch = AppSettings.killSwitch === AppSettings.KSNever ? AppSettings.KSWithConnectedVPN
                                                                                  : AppSettings.KSNever
        }
    }

    onVisibilityChanged: {
        if (typeof SystemTray === "undefined")
            return
        SystemTray.changeText(visibility === Window.Hidden || visibility === Window.Minimized ? 0 : 1)
    }
    onClosing: {
        close.accepted = false
        root.hide()
    }
    Component.onDestruction: if (errorWin) errorWin.destroy()

    Component.onCompleted: {
        AppCore.init()
        open()
        if (AppCore.firewallError)
            createErrowWindow("mainErrorWindowFirewall.qml")
        if (AppCore.settingsContr.currentCode.status === CodeInfo.Expired)
            root.openExpiredDialog()
    }
}

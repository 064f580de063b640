import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import QtQuick.Window 2.15
import RORAzo 1.0

// First page: waits for the account data, then moves on to Connect or the onboarding.
Rectangle {
    id: page
    objectName: "main_LoadingPage"
    color: "#E9F1F4"

    readonly property bool signedIn: AppCore.settingsContr.isLogin
    readonly property bool loading: signedIn && (!AppCore.settingsContr.isConfigs || !AppCore.servContr.isServers)
    // Signed in but the configurations or the server list never come: do not wait for ever.
    property int maxWait: 60000
    property bool done: false

    function check() {
        if (done || loading)
            return
        done = true
        StackView.view.replace(signedIn ? "Connect.qml" : "Onboarding.qml")
    }
    function giveUp() {
        if (done)
            return
        done = true
        console.warn("Loading did not finish in", maxWait, "ms")
        var win = page.Window.window
        if (win && win.createErrowWindow)
            win.createErrowWindow("LoadingError.qml")
        StackView.view.replace("Connect.qml")
    }

    onLoadingChanged: check()

    Timer {
        interval: 3000
        running: true
        onTriggered: page.check()
    }
    Timer {
        interval: page.maxWait
        running: !page.done
        onTriggered: if (page.loading) page.giveUp()
    }
    Image {
        id: logo
        anchors.centerIn: parent
        width: Math.min(8 * Constants.uiFirstButtonSize, page.width - 2 * Constants.margins)
        height: Math.min(8 * Constants.uiFirstButtonSize, page.height - 2 * Constants.margins)
        fillMode: Image.PreserveAspectFit
        // Rasterised at the size it is drawn, its mipmaps made on the CPU: made on the GPU they delay the
        // first frame by more than a tenth of a second under software rendering.
        source: "image://mipmapped/images/ui/logo.svg"
        sourceSize: Qt.size(Math.max(1, Math.ceil(logo.width)), Math.max(1, Math.ceil(logo.height)))
        smooth: true
        mipmap: true
    }
}

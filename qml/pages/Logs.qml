import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import Constants 1.0
import RORAzo 1.0
import "../components"
import "../parts"

// The application log and the OpenVPN log: read, clear, copy, export.
Item {
    id: page
    objectName: "Logs"
    property int whichLogs: 0
    readonly property string shownLog: whichLogs === 0 ? LogsWriter.savedLogs : LogsWriter.openvpnLogs
    // The toasts name the log they acted on.
    readonly property string logName: whichLogs === 0 ? qsTr("Application log") : qsTr("Connection log")

    function isEmpty() {
        if (shownLog.length > 0)
            return false
        Notifier.show(qsTr("Empty") + "!")
        return true
    }
    function clearShown() {
        if (isEmpty())
            return
        if (whichLogs === 1)
            LogsWriter.clearOpenVPNLogs()
        else
            LogsWriter.clearLogs()
        Notifier.show(qsTr("Cleared"))
    }
    function copyShown() {
        if (isEmpty())
            return
        LogsWriter.copy(shownLog)
        Notifier.show(logName + " " + qsTr("was copied to clipboard"))
    }
    function exportName(now) {
        return (whichLogs === 0 ? "log_" : "ovpn_log_") + Qt.formatDateTime(now, "dd_MM_yy_hh_mm_ss")
    }
    function askExport() {
        if (isEmpty())
            return
        saveDialog.currentFile = saveDialog.folder + "/" + exportName(new Date()) + ".txt"
        saveDialog.open()
    }
    // The chosen file as a local path (the URL decoded, not a prefix cut off).
    function exportTo(url) {
        LogsWriter.exportLogsTo(url, whichLogs)
        Notifier.show(logName + " " + qsTr("was exported to file"))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: page.whichLogs === 0 ? 13 : 14
        }
        Flickable {
            id: flick
            objectName: "logView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Constants.margins
            Layout.rightMargin: Constants.spacing
            clip: true
            contentHeight: area.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            onMovementStarted: menu.close()
            // The newest line is at the end: a log opens there and stays there as lines come,
            // unless the user has scrolled back to read.
            property bool followNewest: true
            // The view moves by itself while it is placed, and while a new text is set (the text
            // puts the area's cursor, and so the view, back at the top): neither is the user's move.
            property bool placing: false
            property bool textPending: true
            // Where the user left the view.
            property real userY: 0
            function showNewest() {
                placing = true
                if (followNewest) {
                    // The area keeps its cursor in view: the cursor goes to the end as well.
                    area.cursorPosition = area.length
                    contentY = Math.max(0, contentHeight - height)
                } else {
                    contentY = Math.min(userY, Math.max(0, contentHeight - height))
                }
                placing = false
            }
            function textArrived() {
                textPending = false
                showNewest()
            }
            onContentYChanged: {
                if (placing || textPending)
                    return
                followNewest = contentY >= contentHeight - height - 1
                userY = contentY
            }
            onContentHeightChanged: showNewest()
            onHeightChanged: showNewest()
            TextArea.flickable: TextArea {
                id: area
                objectName: "logText"
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                // Lines break between words; only a word longer than the line is split.
                wrapMode: TextArea.Wrap
                color: "white"
                selectionColor: "#1C98D7"
                font.family: FontHelper.robotoRegular.name
                font.pixelSize: Constants.secondaryFontSize
                background: null
                Component.onCompleted: text = page.shownLog
                onTextChanged: Qt.callLater(flick.textArrived)
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton | Qt.LeftButton
                    propagateComposedEvents: true
                    onPressed: {
                        if (mouse.button === Qt.RightButton) {
                            menu.popup(area, mouse.x, mouse.y)
                        } else {
                            menu.close()
                            mouse.accepted = false
                        }
                    }
                }
                ContextMenu {
                    id: menu
                    MenuItem {
                        text: qsTr("Copy")
                        enabled: area.selectedText.length > 0
                        onTriggered: area.copy()
                    }
                }
            }
        }
        Row {
            Layout.alignment: Qt.AlignRight
            Layout.margins: Constants.margins
            spacing: Constants.spacing2x
            Repeater {
                model: [["\uf1f8", "clearButton"], ["\uf0c5", "copyButton"], ["\uf1e0", "exportButton"], ["\uf0ec", "switchButton"]]
                Text {
                    objectName: modelData[1]
                    text: modelData[0]
                    font.family: FontHelper.icons.name
                    font.pixelSize: Constants.uiFirstButtonSize
                    color: "white"
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (index === 0) page.clearShown()
                            else if (index === 1) page.copyShown()
                            else if (index === 2) page.askExport()
                            else page.whichLogs = 1 - page.whichLogs
                        }
                    }
                }
            }
        }
    }
    onShownLogChanged: {
        flick.textPending = true
        fade.value = shownLog
        fade.restart()
    }
    onWhichLogsChanged: flick.followNewest = true
    FadeAnimation {
        id: fade
        target: area
    }
    Platform.FileDialog {
        id: saveDialog
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "txt"
        nameFilters: [qsTr("Text file (*.txt)")]
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        onAccepted: page.exportTo(file)
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Binding {
        target: header.childLayout
        property: "whiteText"
        value: true
    }
}

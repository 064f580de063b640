import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import RORAzo 1.0
import "../components"

// The country choice: on the connect stack for connecting, on the settings stack (autostart)
// for the server that autostart connects to.
Rectangle {
    id: page
    objectName: autostart ? "SelectCountryAutostart" : "SelectCountry"
    color: "#F0F7FB"
    property bool autostart: false
    property Item connectPage: null
    readonly property var countries: AppCore.servContr.countries.filterByName

    // Searched as typed: a "." or "(" is a character, not a pattern.
    function setFilter(text) { countries.setFilterFixedString(text) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            currLayout: "back"
            currLoadLayout: 2
        }
        Content {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            currLayout: "countries"
        }
        PreFooter {
            id: search
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            currLayout: "input"
            currLoadLayout: 2
        }
    }
    Connections {
        target: header.childLayout
        function onPressed() { page.StackView.view.pop() }
    }
    Connections {
        target: search.childLayout ? search.childLayout.textField : null
        function onTextChanged() { page.setFilter(search.childLayout.textField.text) }
    }
    Connections {
        target: content.childLayout
        function onSelectcountry(code) {
            AppCore.servContr.countrySelected(code)
            if (page.autostart) {
                AppSettings.setStartServerByName(AppCore.servContr.selectedCountry)
                AppSettings.setStartServerCode(code)
                AppSettings.setStartServerID(-1)
                page.StackView.view.pop()
                return
            }
            AppSettings.setLastUsedServerId(-1)
            AppSettings.setLastUsedServerCode(code)
            if (page.connectPage)
                page.connectPage.connectProcess()
            page.StackView.view.pop(null)
        }
        function onShowservs(code) {
            AppCore.servContr.refreshServers(code)
            page.StackView.view.push(page.autostart ? "SelectServerAutostart.qml" : "SelectServer.qml",
                                     { connectPage: page.connectPage })
        }
    }
    StackView.onRemoved: setFilter("")
}

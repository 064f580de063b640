import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0
import "../../parts"

// The tariff cards side by side; one card at a time, the current one centred and raised.
ListView {
    id: list
    objectName: "ratesList"
    property int currLayout: 0
    readonly property real baseWidth: 178 * Constants.scale
    readonly property real baseHeight: 223 * Constants.scale
    readonly property real shrink: width < baseWidth ? 2 / 3 : (height < baseHeight ? 0.5 : 1)
    readonly property real cardWidth: baseWidth * shrink
    readonly property real cardHeight: baseHeight * shrink
    readonly property int startIndex: 2

    function showStartCard() {
        if (count > 0)
            currentIndex = Math.min(startIndex, count - 1)
    }

    orientation: ListView.Horizontal
    spacing: Constants.spacing2x
    clip: true
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    preferredHighlightBegin: (width - cardWidth) / 2
    preferredHighlightEnd: (width + cardWidth) / 2
    highlightMoveDuration: 300
    model: AppCore.settingsContr.tariffs
    onCountChanged: showStartCard()
    onModelChanged: showStartCard()
    Component.onCompleted: showStartCard()

    delegate: Item {
        width: list.cardWidth
        height: list.height
        PaymentRate {
            objectName: "rate_" + index
            anchors.centerIn: parent
            width: parent.width
            height: list.cardHeight + (parent.ListView.isCurrentItem ? 20 : 0)
            Behavior on height { NumberAnimation { duration: 300 } }
            rate: modelData
            fullHeight: list.shrink === 1
            onBuy: AppCore.settingsContr.openPaymentInBrowser(days)
        }
    }
}

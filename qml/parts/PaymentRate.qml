import QtQuick 2.15
import QtQuick.Controls 2.15
import Constants 1.0
import RORAzo 1.0

// One tariff card, drawn from one map of SettingsController.tariffs.
Rectangle {
    id: card
    property var rate: ({})
    // The info box needs the whole card; a shrunk card leaves it out.
    property bool fullHeight: true
    signal buy(int days)

    readonly property int days: rate.days || 0
    readonly property int price: rate.price || 0
    readonly property bool paid: price > 0
    readonly property string tittle: rate.tittle || ""
    readonly property string desc: rate.desc || ""
    readonly property string banner: rate.banner || ""
    readonly property string currency: rate.locale === "ru" ? "₽" : "$"
    readonly property string badgeText: banner.length > 0 ? banner : (paid ? tittle : qsTr("Free"))
    readonly property string periodText: {
        if (!paid)
            return ""
        if (days >= 366)
            return qsTr("per %n year(s)", "", Math.floor(days / 365))
        if (days >= 31)
            return qsTr("per %n mounth(s)", "", Math.floor(days / 30))
        return qsTr("per mounth")
    }
    readonly property bool showPerYear: paid && days !== 366 && days > 0
    readonly property string perYearText: showPerYear
        ? Math.round(price / days * 366) + " " + currency + " " + qsTr(" per year") : ""

    color: "white"
    radius: Constants.baseRadius
    border.width: 1
    border.color: "#FFAE46"

    Rectangle {
        id: badge
        objectName: "rateBadge"
        property alias text: badgeLabel.text
        anchors.right: parent.right
        anchors.rightMargin: Constants.margins
        y: -height / 2
        width: badgeLabel.implicitWidth + 2 * Constants.spacing
        height: badgeLabel.implicitHeight + Constants.spacing
        radius: Constants.baseRadius
        color: "#FFAE46"
        Text {
            id: badgeLabel
            anchors.centerIn: parent
            text: card.badgeText
            color: "black"
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.thirdFontSize
        }
    }

    Column {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: button.top
        anchors.margins: Constants.margins
        anchors.topMargin: badge.height / 2 + Constants.spacing
        spacing: Constants.spacing
        clip: true

        ZTText {
            objectName: "rateTitle"
            text: card.paid ? card.tittle : qsTr("1 day")
            font.pixelSize: Constants.titleFontSize
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Constants.spacing / 2
            Text {
                id: priceLabel
                objectName: "ratePrice"
                text: String(card.price)
                color: "black"
                font.family: FontHelper.robotoBold.name
                font.pixelSize: 2 * Constants.titleFontSize
            }
            Text {
                objectName: "rateCurrency"
                anchors.baseline: priceLabel.baseline
                text: card.currency
                color: "#1C98D7"
                font.family: FontHelper.robotoRegular.name
                font.pixelSize: Constants.titleFontSize
            }
        }
        ZTText {
            objectName: "ratePeriod"
            visible: text.length > 0
            text: card.periodText
            font.pixelSize: Constants.firstSpecialFontSize
        }
        ZTText {
            objectName: "ratePerYear"
            visible: card.showPerYear
            text: card.perYearText
            color: "#6F8589"
            font.pixelSize: Constants.secondaryFontSize
        }
        Rectangle {
            objectName: "rateInfo"
            property alias text: infoLabel.text
            visible: card.fullHeight
            width: parent.width
            height: infoLabel.implicitHeight + 2 * Constants.spacing
            radius: Constants.baseRadius
            color: card.paid && card.desc.length === 0 ? "white" : "#F0F7FB"
            ZTText {
                id: infoLabel
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: Constants.spacing
                rightPadding: Constants.spacing
                text: card.paid ? card.desc : qsTr("You have time to think")
                font.pixelSize: Constants.thirdFontSize
            }
        }
    }

    Button {
        id: button
        objectName: "rateButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Constants.margins
        height: 2 * Constants.uiFirstButtonSize
        text: card.paid ? qsTr("Buy") : qsTr("Try")
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        contentItem: Text {
            text: button.text
            color: "white"
            font.family: FontHelper.robotoRegular.name
            font.pixelSize: Constants.firstFontSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: Constants.baseRadius
            color: button.hovered ? Qt.lighter("#79BC00", 1.1) : "#79BC00"
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: Qt.PointingHandCursor
        }
        onClicked: card.buy(card.days)
    }
}

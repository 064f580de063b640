import QtQuick 2.15
import Constants 1.0
import "../../parts"

Column {
    id: block
    property int currLayout: 0
    property string message: ""
    property bool emailAlreadyRegistred: false
    property alias input: inputRow
    property alias info: infoText
    signal pressed(string text)
    signal textEntered(string text)
    signal errorHappen()
    signal linkActivated(string link)

    width: parent ? parent.width : 0
    spacing: Constants.spacing

    onErrorHappen: {
        inputRow.makeRed = true
        infoText.textColor = "#F14F4F"
    }

    InfoText {
        id: infoText
        currLayout: block.currLayout
        message: block.message
        onLinkActivated: block.linkActivated(link)
    }
    Input {
        id: inputRow
        onPressed: block.pressed(text)
        onErrorHappen: block.errorHappen()
        Connections {
            target: inputRow.textField
            function onTextEdited() {
                infoText.textColor = "#263B47"
                inputRow.makeRed = false
                block.message = ""
            }
            function onAccepted() { block.textEntered(inputRow.textField.text) }
        }
    }
    Line {}
}

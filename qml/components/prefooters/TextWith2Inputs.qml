import QtQuick 2.15
import Constants 1.0
import "../../parts"

Column {
    id: block
    property int currLayout: 0
    property bool showText: true
    property string message: ""
    property alias input: inputRow
    property alias info: infoText
    property alias butt: nextRow
    signal pressed(string text)
    signal buttonPressed()
    signal errorHappen()

    width: parent ? parent.width : 0
    spacing: Constants.spacing
    onErrorHappen: inputRow.makeRed = true

    InfoText {
        id: infoText
        visible: block.showText
        currLayout: block.currLayout === 0 ? 4 : 5
        message: block.message
    }
    Input {
        id: inputRow
        currLayout: block.currLayout
        onPressed: block.pressed(text)
        onErrorHappen: block.errorHappen()
        Connections {
            target: inputRow.textField
            function onTextEdited() {
                block.message = ""
                inputRow.makeRed = false
                infoText.red = false
            }
        }
    }
    ButtonToNext {
        id: nextRow
        currLayout: block.currLayout
        Connections {
            target: nextRow.area
            function onClicked() { block.buttonPressed() }
        }
    }
    Line {}
}

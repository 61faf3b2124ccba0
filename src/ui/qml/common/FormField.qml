import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// A labelled single-line field. A secret field hides its text behind "•" with an eye button that
// shows it; the typed text stays either way. `problem` is shown below the field.
Column {
    id: formField
    property alias label: caption.text
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias maximumLength: input.maximumLength
    property alias input: input
    property bool secret: false
    property bool revealed: false
    property string problem
    signal accepted()
    width: parent ? parent.width : 0
    spacing: 6

    Text {
        id: caption
        color: Theme.text
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    TextField {
        id: input
        objectName: formField.objectName + "Input"
        width: parent.width
        rightPadding: formField.secret ? 40 : 8
        echoMode: formField.secret && !formField.revealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        selectByMouse: true
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
        Accessible.name: formField.label
        Accessible.description: formField.problem
        onAccepted: formField.accepted()

        IconButton {
            objectName: formField.objectName + "Eye"
            visible: formField.secret
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            icon: formField.revealed ? "view_on" : "view_off"
            name: (formField.revealed ? Texts.hide : Texts.show) + formField.label
            onClicked: formField.revealed = !formField.revealed
        }
    }
    Text {
        objectName: formField.objectName + "Problem"
        width: parent.width
        visible: formField.problem !== ""
        text: formField.problem
        wrapMode: Text.Wrap
        color: Theme.danger
        font.pixelSize: Theme.small
        font.family: Theme.fontFamily
    }
}

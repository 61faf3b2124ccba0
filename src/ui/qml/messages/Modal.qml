import QtQuick
import ZarvoDesk

// The tip dialog: a message the user can select and copy.
Panel {
    property var props: ({})
    title: Texts.tip
    maxContentHeight: 240
    TextEdit {
        objectName: "tipText"
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        text: props.message || ""
        color: Theme.text
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
}

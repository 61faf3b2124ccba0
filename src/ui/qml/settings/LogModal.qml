import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The log list, following the store: each line as plain text (never taken for markup), wrapped at word
// boundaries, a JSON frame in it written out readably.
Panel {
    property var props: ({})
    title: Texts.logList
    maxContentHeight: 200
    Text {
        objectName: "noLogs"
        visible: Controller.logList.length === 0
        text: Texts.noLogs
        color: Theme.subtle
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    Repeater {
        model: Controller.logList
        Text {
            objectName: "logLine"
            width: parent ? parent.width : 0
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: Shell.settings.readableLogLine(modelData)
            color: Theme.text
            font.pixelSize: Theme.small
            font.family: Theme.fontFamily
        }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Store

// The log list, following the store.
Panel {
    property var props: ({})
    title: "日志列表"
    maxContentHeight: 200
    Text {
        objectName: "noLogs"
        visible: Controller.logList.length === 0
        text: "暂无日志"
        color: Theme.subtle
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    Repeater {
        model: Controller.logList
        Text {
            width: parent ? parent.width : 0
            wrapMode: Text.WrapAnywhere
            text: modelData
            color: Theme.text
            font.pixelSize: Theme.small
            font.family: Theme.fontFamily
        }
    }
}

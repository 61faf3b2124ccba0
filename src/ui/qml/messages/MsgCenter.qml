import QtQuick
import ZarvoDesk
import ZarvoDesk.Store

// The message center: every global message with its date, or "暂无消息" while there is none.
Panel {
    property var props: ({})
    title: Texts.messageCenter
    maxContentHeight: 200
    Text {
        objectName: "noMessages"
        visible: Controller.globalMsgList.length === 0
        text: Texts.noMessages
        color: Theme.subtle
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    Repeater {
        model: Controller.globalMsgList
        Column {
            objectName: "message"
            width: parent ? parent.width : 0
            spacing: 6
            SmallTag {
                text: modelData.show_date || ""
            }
            HtmlText {
                width: parent.width
                html: modelData.content || ""
            }
        }
    }
}

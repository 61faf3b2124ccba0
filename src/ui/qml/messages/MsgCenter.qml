import QtQuick
import ZarvoDesk
import ZarvoDesk.Store

// The message center: every global message with its date.
Panel {
    property var props: ({})
    title: "消息中心"
    maxContentHeight: 200
    Repeater {
        model: Controller.globalMsgList
        Column {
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

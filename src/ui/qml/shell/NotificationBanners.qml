import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// One light-gold banner per notification; a closable one (closable 0) has a close icon.
Column {
    id: banners
    objectName: "notificationBanners"
    spacing: 6
    topPadding: Controller.notificationList.length > 0 ? 6 : 0
    bottomPadding: topPadding

    Repeater {
        model: Controller.notificationList
        Rectangle {
            objectName: "banner" + index
            required property var modelData
            required property int index
            x: Theme.gap
            width: banners.width - 2 * Theme.gap
            height: Math.max(36, content.implicitHeight + 16)
            radius: Theme.radius
            color: Theme.primarySoft
            border.color: "#F3E3A0"

            HtmlText {
                id: content
                anchors { left: parent.left; right: close.left; leftMargin: 12; rightMargin: 8;
                          verticalCenter: parent.verticalCenter }
                html: modelData.content || ""
                onLinkTap: (href) => Shell.recordNotificationClick(modelData)
            }
            CloseIco {
                id: close
                objectName: "bannerClose"
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                visible: Number(modelData.closable) === 0
                width: visible ? 20 : 0
                scale: 0.7
                onClicked: Shell.removeNotification(index)
            }
        }
    }
}

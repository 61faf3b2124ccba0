import QtQuick
import ZarvoDesk
import ZarvoDesk.Store

// The 被控 tab: this device's code and connection state, and the advertisements.
Item {
    objectName: "connectPage"
    Column {
        anchors { top: parent.top; topMargin: 24; horizontalCenter: parent.horizontalCenter }
        spacing: 16
        Rectangle {
            width: 440
            height: 110
            radius: 12
            color: Theme.surface
            Column {
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                spacing: 8
                Text {
                    text: "设备码"
                    color: Theme.subtle
                    font.pixelSize: Theme.body
                    font.family: Theme.fontFamily
                }
                Text {
                    text: Controller.deskUserUuid || "--------"
                    color: Theme.text
                    font.pixelSize: 28
                    font.bold: true
                    font.letterSpacing: 2
                    font.family: Theme.fontFamily
                }
                Text {
                    text: Controller.socketStatus === "connected" ? "已连接" : "未连接"
                    color: Controller.socketStatus === "connected" ? "#2E9D4A" : Theme.subtle
                    font.pixelSize: Theme.small
                    font.family: Theme.fontFamily
                }
            }
        }
        Carouse {
            boxWidth: 440
            boxHeight: 150
        }
    }
}

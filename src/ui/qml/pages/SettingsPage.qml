import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The 设置 tab: the version, the messages and the update dialog.
Item {
    objectName: "settingsPage"
    Column {
        anchors { top: parent.top; topMargin: 24; horizontalCenter: parent.horizontalCenter }
        width: 440
        spacing: 1
        Repeater {
            model: [
                { label: "消息中心", dialog: "MsgCenter" },
                { label: "检查更新", dialog: "UpdateModal" }
            ]
            Rectangle {
                objectName: "setting_" + modelData.dialog
                width: parent.width
                height: 48
                color: area.containsMouse ? "#FAFAFA" : Theme.surface
                Text {
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    text: modelData.label
                    color: Theme.text
                    font.pixelSize: Theme.body
                    font.family: Theme.fontFamily
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Shell.showCustomDialog(modelData.dialog)
                }
            }
        }
        Text {
            topPadding: 16
            text: "ZarvoDesk v" + (Controller.packageInfo.version || "")
            color: Theme.subtle
            font.pixelSize: Theme.small
            font.family: Theme.fontFamily
        }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// Leaving: minimise to the tray (selected at opening) or exit ZarvoDesk.
Panel {
    id: modal
    property var props: ({})
    property int option: 0
    title: "提示"
    maxContentHeight: 120
    onCloseRequested: Shell.exitFlow.closeDialog()

    Repeater {
        model: ["最小化到系统托盘", "退出ZarvoDesk"]
        Item {
            objectName: "exitOption" + index
            width: parent ? parent.width : 0
            height: 36
            Rectangle {
                id: ring
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                border.width: 2
                border.color: modal.option === index ? Theme.primary : "#BDBDBD"
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.primary
                    visible: modal.option === index
                }
            }
            Text {
                anchors { left: ring.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                text: modelData
                color: Theme.text
                font.pixelSize: Theme.body
                font.family: Theme.fontFamily
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: modal.option = index
            }
        }
    }
    footer: PrimaryButton {
        objectName: "exitConfirm"
        width: parent.width
        text: "确定"
        onClicked: Shell.exitFlow.confirm(modal.option)
    }
}

import QtQuick
import QtQuick.Window
import ZarvoDesk.Store

// The root window: the app draws its own title bar, and a close request is handed to the app instead
// of closing the window.
Window {
    id: root
    objectName: "mainWindow"
    title: "ZarvoDesk"
    color: "#f5f7fa"
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: false

    signal closeRequested()

    onClosing: (close) => {
        close.accepted = false
        root.closeRequested()
    }

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: "#1f6feb"

        Text {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: "ZarvoDesk"
            color: "white"
            font.pixelSize: 16
            font.bold: true
        }

        MouseArea {
            anchors.fill: parent
            onPressed: root.startSystemMove()
        }
    }

    Text {
        anchors.centerIn: parent
        text: Controller.socketStatus === "connected" ? "已连接" : "ZarvoDesk"
        font.pixelSize: 20
        color: "#333333"
    }
}

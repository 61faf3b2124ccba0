import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The signalling connection's state and, while connected, one line per viewer in control.
Column {
    id: status
    objectName: "connectionStatus"
    readonly property var sessions: Object.keys(Controller.showRtcMap)
    readonly property bool connected: Controller.socketStatus === "connected"
    spacing: 8

    Row {
        objectName: "statusLine"
        visible: !status.connected || status.sessions.length === 0
        spacing: 8
        Rectangle {
            objectName: "statusDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: status.connected ? "#2E9D4A" : Controller.socketStatus === "reconnecting" ? "#E53935" : "#FB8C00"
        }
        Text {
            objectName: "statusText"
            text: status.connected ? "已准备好连接"
                                   : Controller.socketStatus === "reconnecting" ? "重新连接..." : "正在连接..."
            color: Theme.text
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
        }
    }
    Repeater {
        model: status.connected ? status.sessions : []
        Row {
            objectName: "sessionLine"
            required property string modelData
            readonly property string viewer: String((Controller.showRtcMap[modelData] || {}).remoteDeskUserUuid || "")
            spacing: 4
            Text {
                text: "正在被：" + viewer + "控制，"
                color: Theme.text
                font.pixelSize: Theme.body
                font.family: Theme.fontFamily
            }
            TextLink {
                objectName: "breakRemote"
                text: "断开控制"
                color: Theme.danger
                Accessible.name: "断开控制 " + viewer
                onClicked: Shell.connectActions.breakRemote(modelData, viewer)
            }
        }
    }
}

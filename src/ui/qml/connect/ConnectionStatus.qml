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
            text: status.connected ? Texts.ready
                                   : Controller.socketStatus === "reconnecting" ? Texts.reconnecting : Texts.connecting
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
                text: Texts.controlledBy + viewer + Texts.controlledByEnd
                color: Theme.text
                font.pixelSize: Theme.body
                font.family: Theme.fontFamily
            }
            TextLink {
                objectName: "breakRemote"
                text: Texts.breakRemote
                color: Theme.danger
                Accessible.name: Texts.breakRemote + " " + viewer
                onClicked: Shell.connectActions.breakRemote(modelData, viewer)
            }
        }
    }
}

import QtQuick
import ZarvoDesk.Shell

// The dialogs, newest on top, each covering the window below the title bar.
Item {
    id: host
    readonly property var panels: ({
        "Modal": "messages/Modal.qml",
        "MsgCenter": "messages/MsgCenter.qml",
        "UpdateModal": "messages/UpdateModal.qml",
        "Tutorial": "messages/Tutorial.qml",
        "ExitModal": "tray/ExitModal.qml"
    })

    Repeater {
        model: Shell.dialogs
        Loader {
            objectName: "dialog_" + kind
            required property int dialogId
            required property string kind
            required property var props
            x: 0
            y: Shell.dialogs.topInset
            width: host.width
            height: Math.max(0, host.height - Shell.dialogs.topInset)
            source: Qt.resolvedUrl(host.panels[kind])
            onLoaded: {
                item.props = props
                item.closeRequested.connect(() => Qt.callLater(Shell.dialogs.remove, dialogId))
            }
        }
    }
}

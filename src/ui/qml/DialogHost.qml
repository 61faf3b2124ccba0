import QtQuick
import ZarvoDesk.Shell

// The dialogs, newest on top, each covering the window below the title bar. Only the top one shows: a
// lower one waits, whole, until the dialogs above it close, so no edge of it shows through.
Item {
    id: host
    readonly property var panels: ({
        "Modal": "messages/Modal.qml",
        "MsgCenter": "messages/MsgCenter.qml",
        "UpdateModal": "messages/UpdateModal.qml",
        "Tutorial": "messages/Tutorial.qml",
        "ExitModal": "tray/ExitModal.qml",
        "AccountModal": "connect/AccountModal.qml",
        "EditPwdModal": "connect/EditPwdModal.qml",
        "ApiServerModal": "settings/AddressServerModal.qml",
        "WssServerModal": "settings/AddressServerModal.qml",
        "TurnServerModal": "settings/TurnServerModal.qml",
        "LogModal": "settings/LogModal.qml",
        "ServiceModal": "settings/ServiceModal.qml"
    })

    Repeater {
        id: stack
        model: Shell.dialogs
        Loader {
            objectName: "dialog_" + kind
            required property int index
            required property int dialogId
            required property string kind
            required property var props
            x: 0
            y: Shell.dialogs.topInset
            width: host.width
            height: Math.max(0, host.height - Shell.dialogs.topInset)
            source: Qt.resolvedUrl(host.panels[kind])
            visible: index === stack.count - 1
            focus: visible
            onVisibleChanged: if (visible && item) item.forceActiveFocus()
            onLoaded: {
                item.props = props
                if ("dialogId" in item)
                    item.dialogId = dialogId
                item.forceActiveFocus()
                if (item.initialFocus)
                    item.initialFocus.forceActiveFocus()
                item.closeRequested.connect(() => Qt.callLater(Shell.dialogs.remove, dialogId))
            }
        }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The API or the signalling (wss) server dialog: one address, checked before it is saved.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    readonly property bool api: props.server === SettingState.Api
    title: api ? Texts.customApi : Texts.customWss
    maxContentHeight: 240
    initialFocus: address.input

    function submit() {
        address.problem = Shell.settings.confirmAddress(dialogId, props.server, address.text)
    }

    FormField {
        id: address
        objectName: "serverAddress"
        label: modal.api ? Texts.apiServer : Texts.wssServer
        placeholder: modal.api ? Texts.apiExample : Texts.wssExample
        maximumLength: 100
        Component.onCompleted: text = modal.api ? (Controller.customApiServer.api || "")
                                                : (Controller.customWssServer.wss || "")
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "serverSubmit"
        width: parent.width
        text: Texts.confirm
        onClicked: modal.submit()
    }
}

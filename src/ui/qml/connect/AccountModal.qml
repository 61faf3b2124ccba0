import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The account dialog: log this device in with its code and connection password, or register a new pair.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    property int mode: AccountDialogs.Login
    // The tabs stand in the title's place: the mode is named once.
    title: mode === AccountDialogs.Login ? Texts.login : Texts.register
    header: tabs
    maxContentHeight: 320
    initialFocus: code.input
    onCloseRequested: Shell.account.accountClosed()

    function submit() {
        Shell.account.submitAccount(dialogId, mode, code.text, password.text)
    }

    Component {
        id: tabs
        Row {
        spacing: 16
        Repeater {
            model: [
                { label: Texts.login, mode: AccountDialogs.Login },
                { label: Texts.register, mode: AccountDialogs.Register }
            ]
            TextLink {
                objectName: modelData.mode === AccountDialogs.Login ? "loginTab" : "registerTab"
                text: modelData.label
                color: modal.mode === modelData.mode ? Theme.text : Theme.subtle
                font.bold: modal.mode === modelData.mode
                font.pixelSize: Theme.title
                Accessible.checkable: true
                Accessible.checked: modal.mode === modelData.mode
                onClicked: {
                    Shell.account.tabChosen(modelData.label)
                    modal.mode = modelData.mode
                }
            }
        }
        }
    }
    FormField {
        id: code
        objectName: "deviceCode"
        label: Texts.deviceCode
        placeholder: Texts.deviceCodeHint
        maximumLength: 8
        onAccepted: modal.submit()
    }
    FormField {
        id: password
        objectName: "password"
        label: Texts.password
        placeholder: Texts.passwordHint
        maximumLength: 8
        secret: true
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "accountSubmit"
        width: parent.width
        text: Texts.confirm
        onClicked: modal.submit()
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The password dialog: a new connection password for this device.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    title: Texts.changePassword
    maxContentHeight: 320
    initialFocus: password.input

    function submit() {
        Shell.account.submitPassword(dialogId, password.text)
    }

    // The device code may be edited, but the store's code is the one changed.
    FormField {
        objectName: "editCode"
        label: Texts.deviceCode
        placeholder: Texts.deviceCodeHint
        maximumLength: 8
        Component.onCompleted: text = Controller.deskUserUuid
        onAccepted: modal.submit()
    }
    FormField {
        id: password
        objectName: "newPassword"
        label: Texts.password
        placeholder: Texts.passwordHint
        maximumLength: 8
        secret: true
        Component.onCompleted: text = Controller.deskUserPassword
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "passwordSubmit"
        width: parent.width
        text: Texts.confirm
        onClicked: modal.submit()
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The relay (TURN) server dialog: its URLs, user name and credential; the credential starts hidden.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    title: Texts.customTurn
    maxContentHeight: 320
    initialFocus: urls.input

    function submit() {
        urls.problem = Shell.settings.confirmRelay(dialogId, urls.text, username.text, credential.text)
    }

    FormField {
        id: urls
        objectName: "turnUrls"
        label: Texts.turnAddress
        placeholder: Texts.turnExample
        maximumLength: 100
        Component.onCompleted: text = Controller.customTurnServer.urls || ""
        onAccepted: modal.submit()
    }
    FormField {
        id: username
        objectName: "turnUsername"
        label: Texts.turnUsername
        placeholder: Texts.turnUsernameExample
        maximumLength: 100
        Component.onCompleted: text = Controller.customTurnServer.username || ""
        onAccepted: modal.submit()
    }
    FormField {
        id: credential
        objectName: "turnCredential"
        label: Texts.turnCredential
        placeholder: Texts.turnCredentialExample
        maximumLength: 100
        secret: true
        Component.onCompleted: text = Controller.customTurnServer.credential || ""
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "turnSubmit"
        width: parent.width
        text: Texts.confirm
        onClicked: modal.submit()
    }
}

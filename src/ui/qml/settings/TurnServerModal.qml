import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The relay (TURN) server dialog: its URLs, user name and credential; the credential starts hidden.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    title: "自定义中继服务器"
    maxContentHeight: 320
    initialFocus: urls.input

    function submit() {
        urls.problem = Shell.settings.confirmRelay(dialogId, urls.text, username.text, credential.text)
    }

    FormField {
        id: urls
        objectName: "turnUrls"
        label: "地址"
        maximumLength: 100
        Component.onCompleted: text = Controller.customTurnServer.urls || ""
        onAccepted: modal.submit()
    }
    FormField {
        id: username
        objectName: "turnUsername"
        label: "用户名"
        maximumLength: 100
        Component.onCompleted: text = Controller.customTurnServer.username || ""
        onAccepted: modal.submit()
    }
    FormField {
        id: credential
        objectName: "turnCredential"
        label: "密码"
        maximumLength: 100
        secret: true
        Component.onCompleted: text = Controller.customTurnServer.credential || ""
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "turnSubmit"
        width: parent.width
        text: "确定"
        onClicked: modal.submit()
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The account dialog: log this device in with its code and connection password, or register a new pair.
Panel {
    id: modal
    property var props: ({})
    property int dialogId: 0
    property int mode: AccountDialogs.Login
    title: mode === AccountDialogs.Login ? "登录" : "注册"
    maxContentHeight: 320
    initialFocus: code.input
    onCloseRequested: Shell.account.accountClosed()

    function submit() {
        Shell.account.submitAccount(dialogId, mode, code.text, password.text)
    }

    Row {
        spacing: 16
        Repeater {
            model: [
                { label: "登录", mode: AccountDialogs.Login },
                { label: "注册", mode: AccountDialogs.Register }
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
    FormField {
        id: code
        objectName: "deviceCode"
        label: "设备码"
        placeholder: "请输入8位设备码"
        maximumLength: 8
        onAccepted: modal.submit()
    }
    FormField {
        id: password
        objectName: "password"
        label: "连接密码"
        placeholder: "请输入8位连接密码"
        maximumLength: 8
        secret: true
        onAccepted: modal.submit()
    }
    footer: PrimaryButton {
        objectName: "accountSubmit"
        width: parent.width
        text: "确定"
        onClicked: modal.submit()
    }
}

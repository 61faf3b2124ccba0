import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The card with the device code and the connection password, and the ways to log in, copy the
// invitation and change the password.
Rectangle {
    id: card
    objectName: "connectCard"
    property bool showPassword: false
    property bool hasAccount: false
    signal showPasswordToggled()
    height: content.implicitHeight + 32
    radius: 12
    color: Theme.surface

    component Divider: Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }
    component Label: Text {
        height: 20
        verticalAlignment: Text.AlignVCenter
        color: Theme.subtle
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    component Secret: TextEdit {
        readOnly: true
        selectByMouse: true
        color: Theme.text
        font.pixelSize: 26
        font.bold: true
        font.letterSpacing: 2
        font.family: Theme.fontFamily
    }

    // Rows of fixed height: the card keeps its layout whatever the font's line height.
    Column {
        id: content
        x: 20
        y: 16
        width: parent.width - 40
        spacing: 10

        Text {
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: "允许远程本机"
            color: Theme.text
            font.pixelSize: Theme.title
            font.bold: true
            font.family: Theme.fontFamily
        }
        Divider {}
        Row {
            height: 20
            spacing: 4
            Label {
                text: "本机设备码"
            }
            Text {
                objectName: "verifyFailed"
                height: 20
                verticalAlignment: Text.AlignVCenter
                visible: Controller.verifyAccountErr
                text: "（验证失败，请重新登陆！）"
                color: Theme.danger
                font.pixelSize: Theme.body
                font.family: Theme.fontFamily
            }
        }
        Item {
            width: parent.width
            height: 40
            Secret {
                objectName: "deviceCodeText"
                anchors.verticalCenter: parent.verticalCenter
                text: Controller.deskUserUuid
                Accessible.name: "本机设备码"
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                IconButton {
                    objectName: "copyInvitation"
                    visible: card.hasAccount
                    icon: "copy"
                    name: "复制邀请"
                    onClicked: Shell.connectActions.copyInvitation()
                }
                IconButton {
                    objectName: "editAccount"
                    visible: card.hasAccount
                    icon: "edit"
                    name: "更换设备码"
                    onClicked: Shell.showCustomDialog("AccountModal")
                }
                TextLink {
                    objectName: "loginLink"
                    visible: !card.hasAccount
                    text: "登录"
                    onClicked: Shell.showCustomDialog("AccountModal")
                }
            }
        }
        Divider {}
        Label {
            text: "本机连接密码"
        }
        Item {
            width: parent.width
            height: 40
            Secret {
                objectName: "passwordText"
                anchors.verticalCenter: parent.verticalCenter
                text: card.showPassword ? Controller.deskUserPassword : "******"
                Accessible.name: "本机连接密码"
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                IconButton {
                    objectName: "passwordEye"
                    icon: card.showPassword ? "view_on" : "view_off"
                    name: card.showPassword ? "隐藏连接密码" : "显示连接密码"
                    onClicked: card.showPasswordToggled()
                }
                IconButton {
                    objectName: "editPassword"
                    visible: card.hasAccount
                    icon: "edit"
                    name: "修改连接密码"
                    onClicked: Shell.showCustomDialog("EditPwdModal")
                }
            }
        }
    }
}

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
            text: Texts.allowRemote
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
                text: Texts.deviceCodeLabel
            }
            Text {
                objectName: "verifyFailed"
                height: 20
                verticalAlignment: Text.AlignVCenter
                visible: Controller.verifyAccountErr
                text: Texts.verifyFailed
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
                Accessible.name: Texts.deviceCodeLabel
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                IconButton {
                    objectName: "copyInvitation"
                    visible: card.hasAccount
                    icon: "copy"
                    name: Texts.copyInvitation
                    onClicked: Shell.connectActions.copyInvitation()
                }
                IconButton {
                    objectName: "editAccount"
                    visible: card.hasAccount
                    icon: "edit"
                    name: Texts.changeAccount
                    onClicked: Shell.showCustomDialog("AccountModal")
                }
                TextLink {
                    objectName: "loginLink"
                    visible: !card.hasAccount
                    text: Texts.login
                    onClicked: Shell.showCustomDialog("AccountModal")
                }
            }
        }
        Divider {}
        Label {
            text: Texts.passwordLabel
        }
        Item {
            width: parent.width
            height: 40
            Secret {
                objectName: "passwordText"
                anchors.verticalCenter: parent.verticalCenter
                text: card.showPassword ? Controller.deskUserPassword : "******"
                Accessible.name: Texts.passwordLabel
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                IconButton {
                    objectName: "passwordEye"
                    icon: card.showPassword ? "view_on" : "view_off"
                    name: card.showPassword ? Texts.hidePassword : Texts.showPassword
                    onClicked: card.showPasswordToggled()
                }
                IconButton {
                    objectName: "editPassword"
                    visible: card.hasAccount
                    icon: "edit"
                    name: Texts.changePassword
                    onClicked: Shell.showCustomDialog("EditPwdModal")
                }
            }
        }
    }
}

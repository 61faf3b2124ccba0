import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The 被控 tab: this device's code and connection password, the connection state with the viewers in
// control, and the advertisements.
Item {
    id: page
    objectName: "connectPage"
    // The password stays hidden until the eye is pressed.
    property bool showPassword: false
    readonly property bool hasAccount: Controller.deskUserUuid !== "" && Controller.deskUserPassword !== ""
    readonly property real carouselWidth: 0.4 * (page.Window.width > 0 ? page.Window.width : 200)

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Column {
            width: parent.width
            topPadding: 20
            bottomPadding: 20
            spacing: 16

            ConnectCard {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 440
                showPassword: page.showPassword
                hasAccount: page.hasAccount
                onShowPasswordToggled: page.showPassword = !page.showPassword
            }
            ConnectionStatus {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 440
            }
            Carouse {
                anchors.horizontalCenter: parent.horizontalCenter
                boxWidth: page.carouselWidth
                boxHeight: page.carouselWidth / (16 / 9)
            }
        }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The first screen (the launch screen, or the full-screen advertisement when the server has one), then
// the home screen, which stays once opened.
FocusScope {
    id: app
    property bool homeOpened: false
    readonly property int screen: homeOpened ? Shell.HomeScreen : Shell.firstScreen

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Back) {
            Shell.backPress.press()
            event.accepted = true
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: Shell.backPress.press()
    }

    Loader {
        id: screenLoader
        objectName: "screen"
        anchors.fill: parent
        sourceComponent: app.screen === Shell.HomeScreen ? homeScreen
                       : app.screen === Shell.AdScreen ? adScreen : launchScreen
    }
    Component {
        id: launchScreen
        FullScreenLauch {
            onFinished: app.homeOpened = true
        }
    }
    Component {
        id: adScreen
        FullScreenAd {
            ad: Shell.fullScreenAd
            seconds: Shell.adSeconds
            onFinished: app.homeOpened = true
        }
    }
    Component {
        id: homeScreen
        Home {}
    }
}

import QtQuick
import QtQuick.Layouts
import ZarvoDesk
import ZarvoDesk.Shell

// The home screen: title bar, notification banners, the selected tab's page (all three built at once
// and kept alive) and the tab bar.
Rectangle {
    id: home
    objectName: "homeScreen"
    property int currentTab: 0
    color: Theme.background

    Component.onCompleted: Shell.startHome()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SystemBar {
            Layout.fillWidth: true
        }
        NotificationBanners {
            Layout.fillWidth: true
        }
        StackLayout {
            objectName: "tabPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: home.currentTab
            ConnectPage {}
            Web {}
            SettingsPage {}
        }
        TabBar {
            Layout.fillWidth: true
            currentIndex: home.currentTab
            onSelected: (index) => home.currentTab = index
        }
    }
}

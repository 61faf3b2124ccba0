import QtQuick
import QtQuick.Layouts
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The home screen: title bar, notification banners, the selected tab's page (all three built at once
// and kept alive) and the tab bar.
Rectangle {
    id: home
    objectName: "homeScreen"
    property int currentTab: 0
    // A viewer came while another tab was shown: the 被控 tab says so until it is opened.
    property bool viewerNotice: false
    property int viewers: Object.keys(Controller.showRtcMap).length
    color: Theme.background

    onViewersChanged: {
        if (viewers > shownViewers && currentTab !== 0)
            viewerNotice = true
        shownViewers = viewers
    }
    property int shownViewers: 0
    onCurrentTabChanged: if (currentTab === 0) viewerNotice = false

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
            noticeOnConnect: home.viewerNotice
            onSelected: (index) => home.currentTab = index
        }
    }
}

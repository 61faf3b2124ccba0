import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The launch screen: shown for 500 ms, then the home screen.
Rectangle {
    id: launch
    objectName: "launchScreen"
    color: Theme.background
    signal finished()

    // Counted from when the window shows, so a slow start still shows this screen.
    Timer {
        interval: 500
        running: Shell.windowShown
        onTriggered: launch.finished()
    }
    SystemBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }
    Text {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: band.top }
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Texts.starting
        color: Theme.text
        font.pixelSize: Theme.large
        font.family: Theme.fontFamily
    }
    BrandBand {
        id: band
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The full-screen advertisement: its picture for `seconds`, a skip label with the countdown, then home.
Rectangle {
    id: adScreen
    objectName: "adScreen"
    property var ad: ({})
    property int seconds: 3
    property int remaining: seconds
    readonly property string link: ad.field_g ? String(ad.field_g) : ""
    signal finished()
    color: Theme.background

    function skip() {
        remaining = 0
        countdown.stop()
        finished()
    }

    Timer {
        id: countdown
        interval: 1000
        repeat: true
        running: Shell.windowShown && adScreen.remaining > 0
        onTriggered: {
            adScreen.remaining -= 1
            if (adScreen.remaining <= 0) {
                stop()
                adScreen.finished()
            }
        }
    }
    SystemBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }
    ZarvoImageNetwork {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: band.top }
        url: adScreen.ad.field_c ? String(adScreen.ad.field_c) : ""
        fillMode: Image.PreserveAspectCrop
        MouseArea {
            anchors.fill: parent
            enabled: adScreen.link !== ""
            cursorShape: Qt.PointingHandCursor
            onClicked: Shell.openAd(adScreen.ad, true)
        }
        Rectangle {
            objectName: "skipLabel"
            anchors { top: parent.top; right: parent.right; margins: 16 }
            width: 60
            height: 24
            radius: 12
            color: "#B3000000"
            Row {
                anchors.centerIn: parent
                Text {
                    text: Texts.skip
                    color: "white"
                    font.pixelSize: Theme.small
                    font.family: Theme.fontFamily
                }
                Text {
                    objectName: "countdownText"
                    visible: adScreen.remaining >= 1
                    text: " " + adScreen.remaining + "s"
                    color: Theme.seed
                    font.pixelSize: Theme.small
                    font.family: Theme.fontFamily
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: adScreen.skip()
            }
        }
    }
    BrandBand {
        id: band
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The advertisement carousel: one picture at a time, the next every 4 s with an 800 ms slide, held
// while pressed; dots below; a click records it, then opens its link (one without a link does nothing).
Column {
    id: carousel
    objectName: "carousel"
    property real boxWidth: 300
    property real boxHeight: 120
    readonly property var ads: Shell.carouselAds
    spacing: 8
    visible: ads.length > 0

    CarouselTimer {
        id: timer
        count: carousel.ads.length
        active: Shell.windowShown && carousel.visible
        pressed: pictures.pressed
    }

    Rectangle {
        width: carousel.boxWidth
        height: carousel.boxHeight
        radius: Theme.radius
        color: Theme.surface
        clip: true

        Row {
            x: -timer.index * carousel.boxWidth
            Behavior on x {
                NumberAnimation { duration: 800; easing.type: Easing.InOutCubic }
            }
            Repeater {
                model: carousel.ads
                ZarvoImageNetwork {
                    width: carousel.boxWidth
                    height: carousel.boxHeight
                    url: modelData.field_c ? String(modelData.field_c) : ""
                    fillMode: Image.PreserveAspectCrop
                }
            }
        }
        MouseArea {
            id: pictures
            anchors.fill: parent
            // A hand only over a picture that leads somewhere.
            readonly property var shown: carousel.ads[timer.index]
            cursorShape: shown && String(shown.field_g || "").trim() !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            property real startX: 0
            onPressed: (mouse) => startX = mouse.x
            onReleased: (mouse) => {
                const moved = mouse.x - startX
                if (Math.abs(moved) > 40)
                    timer.moveTo((timer.index + (moved < 0 ? 1 : timer.count - 1)) % timer.count)
            }
            onClicked: {
                const ad = carousel.ads[timer.index]
                if (ad)
                    Shell.openAd(ad, false)
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: carousel.ads.length
            Rectangle {
                width: 6
                height: 6
                radius: 3
                color: "black"
                opacity: index === timer.index ? 0.9 : 0.4
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: timer.moveTo(index)
                }
            }
        }
    }
}

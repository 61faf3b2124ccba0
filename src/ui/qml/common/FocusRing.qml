import QtQuick
import ZarvoDesk

// The ring around the control that has the keyboard; the hover shade stays the pointer's.
Rectangle {
    property Item target: parent
    anchors.fill: target
    anchors.margins: -2
    radius: (target && target.radius !== undefined ? target.radius : 4) + 2
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: target && target.activeFocus
}

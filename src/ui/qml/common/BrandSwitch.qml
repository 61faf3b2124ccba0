import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// A switch in the brand's gold while on, grey while off, with the keyboard's ring.
Switch {
    id: control
    padding: 0
    implicitWidth: 40
    implicitHeight: 22
    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.seed : Theme.switchOff
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusRing
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: "white"
            Behavior on x {
                NumberAnimation { duration: Theme.animationMs }
            }
        }
    }
    contentItem: Item {}
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The toasts, each its own layer centred in the window, the newest on top.
Item {
    id: host
    Repeater {
        model: Shell.toasts
        Item {
            objectName: "toast"
            required property string text
            anchors.fill: parent
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(300, label.implicitWidth + 32)
                height: label.implicitHeight + 20
                radius: Theme.radius
                color: "#CC222222"
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 300 - 32)
                    text: parent.parent.text
                    color: "white"
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.body
                    font.family: Theme.fontFamily
                }
            }
        }
    }
}

import QtQuick
import ZarvoDesk

// Short grey text in a small box (a date, a version).
Rectangle {
    property alias text: label.text
    width: label.implicitWidth + 12
    height: label.implicitHeight + 6
    radius: 4
    color: "#F0F0F0"
    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.subtle
        font.pixelSize: Theme.small
        font.family: Theme.fontFamily
    }
}

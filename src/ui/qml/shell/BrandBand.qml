import QtQuick
import ZarvoDesk

// The white band at the foot of the launch screen and the advertisement: icon, name, tagline.
Rectangle {
    implicitHeight: 110
    color: Theme.surface

    Row {
        anchors.centerIn: parent
        spacing: 16
        Image {
            source: "qrc:/ZarvoDesk/assets/icon.svg"
            sourceSize: Qt.size(60, 60)
            width: 60
            height: 60
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                text: "ZarvoDesk"
                color: Theme.primary
                font.pixelSize: Theme.large
                font.bold: true
                font.family: Theme.fontFamily
            }
            Text {
                text: Texts.tagline
                color: Theme.subtle
                font.pixelSize: 18
                font.family: Theme.fontFamily
            }
        }
    }
}

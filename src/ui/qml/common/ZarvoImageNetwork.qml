import QtQuick
import ZarvoDesk

// A picture from the network; while it cannot be loaded, the text "图片加载失败".
Item {
    id: picture
    property string url
    property alias fillMode: image.fillMode

    Image {
        id: image
        anchors.fill: parent
        source: picture.url
        asynchronous: true
        cache: true
        onStatusChanged: {
            if (status === Image.Error)
                console.log(Texts.imageFailed + ": " + picture.url)
        }
    }
    Text {
        anchors.centerIn: parent
        visible: image.status === Image.Error || picture.url === ""
        text: Texts.imageFailed
        color: Theme.primary
        font.pixelSize: 14
        font.family: Theme.fontFamily
    }
}

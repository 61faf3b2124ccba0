import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// The 主控 tab: control another computer from the browser, and how.
Item {
    objectName: "webTab"
    Column {
        anchors.centerIn: parent
        spacing: 18
        PrimaryButton {
            objectName: "openWebsite"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            height: 48
            text: "使用浏览器发起远程"
            onClicked: Shell.handleOpenUrl(Shell.website)
        }
        Text {
            objectName: "tutorialLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "使用教程"
            color: Theme.link
            font.underline: true
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Shell.showCustomDialog("Tutorial")
            }
        }
    }
}

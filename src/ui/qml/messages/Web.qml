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
            text: Texts.openWebsite
            onClicked: Shell.handleOpenUrl(Shell.website)
        }
        TextLink {
            objectName: "tutorialLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.tutorial
            font.underline: true
            onClicked: Shell.showCustomDialog("Tutorial")
        }
    }
}

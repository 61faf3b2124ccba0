import QtQuick
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The update dialog; with a forced update it cannot be dismissed.
Panel {
    property var props: ({})
    title: Texts.updateTitle
    maxContentHeight: 180
    dismissable: Shell.updateDismissable
    SmallTag {
        text: Controller.versionInfo.show_version || ""
    }
    HtmlText {
        width: parent.width
        html: Controller.versionInfo.updateContent || ""
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignRight
        text: Controller.versionInfo.updateDate || ""
        color: Theme.subtle
        font.pixelSize: Theme.small
        font.family: Theme.fontFamily
    }
    footer: PrimaryButton {
        objectName: "updateNow"
        width: parent.width
        text: Texts.updateNow
        onClicked: Shell.handleOpenUrl(Shell.updateAddress())
    }
}

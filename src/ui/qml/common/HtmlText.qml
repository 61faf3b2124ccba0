import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// Server HTML with its links blue and underlined: a click calls onLinkTap with the link's href ("" when
// it has none), then opens the href when there is one.
Text {
    id: html
    property alias html: links.html
    signal linkTap(string href)
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    text: links.text
    color: Theme.text
    font.pixelSize: Theme.body
    font.family: Theme.fontFamily

    HtmlLinks {
        id: links
    }
    onLinkActivated: (link) => {
        const href = links.hrefOf(link)
        html.linkTap(href)
        if (href !== "")
            Shell.handleOpenUrl(href)
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: html.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}

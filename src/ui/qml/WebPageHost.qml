import QtQuick
import ZarvoDesk.Shell

// The in-app web page over the home screen. Its web engine is loaded when a page opens and destroyed
// when it closes.
Loader {
    objectName: "webPageHost"
    active: Shell.webPage.url !== undefined
    source: active ? Qt.resolvedUrl("messages/WebView.qml") : ""
    onLoaded: {
        item.url = Shell.webPage.url
        item.title = Shell.webPage.title
    }
}

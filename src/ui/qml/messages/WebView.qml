import QtQuick
import QtQuick.Controls.Basic
import QtWebEngine
import ZarvoDesk
import ZarvoDesk.Shell

// The in-app web page: back, title, reload, and the page.
Rectangle {
    id: page
    objectName: "webView"
    property string url
    property string title
    color: Theme.surface

    SystemBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }
    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        height: 44
        color: Theme.surface
        Image {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            source: "qrc:/ZarvoDesk/assets/images/back.svg"
            sourceSize: Qt.size(22, 22)
            Accessible.role: Accessible.Button
            Accessible.name: Texts.back
            ToolTip.visible: backArea.containsMouse
            ToolTip.delay: 500
            ToolTip.text: Texts.back
            MouseArea {
                id: backArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Shell.closeWebView()
            }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: view.title || page.title
            font.bold: true
            font.pixelSize: Theme.title
            font.family: Theme.fontFamily
        }
        Image {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            source: "qrc:/ZarvoDesk/assets/images/refresh.svg"
            sourceSize: Qt.size(22, 22)
            Accessible.role: Accessible.Button
            Accessible.name: Texts.reload
            ToolTip.visible: reloadArea.containsMouse
            ToolTip.delay: 500
            ToolTip.text: Texts.reload
            MouseArea {
                id: reloadArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: view.reload()
            }
        }
    }
    WebEngineView {
        id: view
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        url: page.url
    }
}

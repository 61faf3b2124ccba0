import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The app's own title bar: icon, name and version, minimise and close; dragging it moves the window.
Rectangle {
    id: bar
    objectName: "systemBar"
    height: 34
    color: Theme.surface

    MouseArea {
        anchors.fill: parent
        onPressed: bar.Window.window.startSystemMove()
    }
    Row {
        anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
        spacing: 8
        Image {
            objectName: "titleIcon"
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/ZarvoDesk/assets/icon.svg"
            sourceSize: Qt.size(18, 18)
            width: 18
            height: 18
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "ZarvoDesk" + " v" + (Controller.packageInfo.version || "")
            color: Theme.text
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
        spacing: 7

        HoverDot {
            objectName: "minimiseButton"
            width: 30
            height: 20
            normal: MinimiseGlyph {}
            hovered: MinimiseGlyph { color: Theme.hover }
            ToolTip.visible: containsMouse
            ToolTip.delay: 500
            ToolTip.text: Texts.minimise
            onClicked: {
                Shell.exitFlow.onWindowMinimize()
                bar.Window.window.showMinimized()
            }
        }
        HoverDot {
            objectName: "closeButton"
            width: 30
            height: 20
            normal: CloseGlyph {}
            hovered: CloseGlyph { color: Theme.danger; crossColor: "white" }
            ToolTip.visible: containsMouse
            ToolTip.delay: 500
            ToolTip.text: Texts.close
            onClicked: bar.Window.window.close()
        }
    }
}

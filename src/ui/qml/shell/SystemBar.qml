import QtQuick
import QtQuick.Window
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The app's own title bar: name and version, minimise and close; dragging it moves the window.
Rectangle {
    id: bar
    objectName: "systemBar"
    height: 34
    color: Theme.surface

    MouseArea {
        anchors.fill: parent
        onPressed: bar.Window.window.startSystemMove()
    }
    Text {
        anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
        text: "ZarvoDesk" + " v" + (Controller.packageInfo.version || "")
        color: Theme.text
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    Row {
        anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
        spacing: 7

        Rectangle {
            objectName: "minimiseButton"
            width: 30
            height: 20
            radius: 3
            color: minimiseArea.containsMouse ? Theme.hover : "transparent"
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 1.5
                color: "black"
            }
            MouseArea {
                id: minimiseArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    Shell.exitFlow.onWindowMinimize()
                    bar.Window.window.showMinimized()
                }
            }
        }
        Rectangle {
            objectName: "closeButton"
            width: 30
            height: 20
            radius: 3
            color: closeArea.containsMouse ? Theme.danger : "transparent"
            Repeater {
                model: [45, -45]
                Rectangle {
                    anchors.centerIn: parent
                    width: 11
                    height: 1.5
                    rotation: modelData
                    color: closeArea.containsMouse ? "white" : "black"
                }
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: bar.Window.window.close()
            }
        }
    }
}

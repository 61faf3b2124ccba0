import QtQuick
import QtQuick.Window
import ZarvoDesk
import ZarvoDesk.Shell

// The root window: the app draws its own title bar, and a close request opens the exit dialog instead
// of closing the window. Dialogs and toasts lie above every screen.
Window {
    id: root
    objectName: "mainWindow"
    title: "ZarvoDesk"
    width: 600
    height: 600
    color: Theme.background
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: false

    Binding {
        target: Shell
        property: "windowShown"
        value: root.visible && root.visibility !== Window.Minimized
    }

    onClosing: (close) => {
        close.accepted = false
        Shell.exitFlow.onWindowClose()
    }

    MyApp {
        anchors.fill: parent
        focus: true
    }
    WebPageHost {
        anchors.fill: parent
    }
    DialogHost {
        anchors.fill: parent
    }
    ToastHost {
        anchors.fill: parent
    }
    // A thin edge, so the frameless window does not melt into a white window behind it.
    Rectangle {
        objectName: "windowBorder"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.windowBorder
    }
}

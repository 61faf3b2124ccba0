import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// The common form of a dialog: the area dimmed behind a 320-wide card with its title, a close icon and
// a content area of limited height that scrolls. The close icon, a click on the dimmed area and Esc ask
// to close, unless the panel is not dismissable.
FocusScope {
    id: panel
    property string title
    // Shown in the title's place when given (the account dialog's tabs).
    property Component header: null
    property real maxContentHeight: 200
    property bool dismissable: true
    // The control that takes the keyboard when the dialog opens.
    property Item initialFocus: null
    default property alias content: column.data
    property alias footer: footerSlot.data
    signal closeRequested()
    Keys.onEscapePressed: if (panel.dismissable) panel.closeRequested()
    Accessible.role: Accessible.Dialog
    Accessible.name: panel.title

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            onClicked: if (panel.dismissable) panel.closeRequested()
        }
    }
    Rectangle {
        objectName: "card"
        anchors.centerIn: parent
        width: 320
        height: layout.implicitHeight + 32
        radius: 12
        color: Theme.surface
        MouseArea {
            anchors.fill: parent
        }
        Column {
            id: layout
            x: 16
            y: 16
            width: parent.width - 32
            spacing: Theme.gap

            Item {
                width: parent.width
                height: 24
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.header === null
                    text: panel.title
                    color: Theme.text
                    font.pixelSize: Theme.title
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                CloseIco {
                    objectName: "panelClose"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: panel.dismissable
                    scale: 0.8
                    onClicked: panel.closeRequested()
                }
                // After the close icon: the keyboard reaches the header just before the content.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: panel.header
                }
            }
            ScrollView {
                width: parent.width
                height: Math.min(panel.maxContentHeight, column.implicitHeight)
                contentWidth: availableWidth
                clip: true
                Column {
                    id: column
                    width: parent.width
                    spacing: 10
                }
            }
            Column {
                id: footerSlot
                width: parent.width
                spacing: 8
            }
        }
    }
}

import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// Leaving: minimise (selected at opening) or exit ZarvoDesk. Minimising goes to the tray only while a
// tray icon can bring the window back; otherwise the dialog says the window is minimised instead. After
// "确定" with the exit option the dialog shows that the program is ending until it has.
Panel {
    id: modal
    property var props: ({})
    property int option: ExitFlow.MinimiseToTray
    readonly property bool exiting: Shell.exitFlow.exiting
    title: Texts.tip
    maxContentHeight: 160
    dismissable: !exiting
    onCloseRequested: Shell.exitFlow.closeDialog()

    Repeater {
        model: [Shell.exitFlow.trayReachable ? Texts.minimiseToTray : Texts.minimiseWindow, Texts.exitApp]
        Item {
            id: choice
            objectName: "exitOption" + index
            required property string modelData
            required property int index
            readonly property bool selected: modal.option === index
            visible: !modal.exiting
            width: parent ? parent.width : 0
            height: 36
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.checked: selected
            Keys.onSpacePressed: modal.option = index
            Rectangle {
                id: ring
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                border.width: 2
                border.color: choice.selected ? Theme.primary : "#BDBDBD"
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.primary
                    visible: choice.selected
                }
            }
            Text {
                anchors { left: ring.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                text: choice.modelData
                color: Theme.text
                font.pixelSize: Theme.body
                font.family: Theme.fontFamily
            }
            FocusRing {
                radius: 4
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: modal.option = choice.index
            }
        }
    }
    Text {
        objectName: "noTrayNote"
        visible: !modal.exiting && !Shell.exitFlow.trayReachable
        width: parent.width
        wrapMode: Text.Wrap
        text: Texts.noTray
        color: Theme.subtle
        font.pixelSize: Theme.small
        font.family: Theme.fontFamily
    }
    Row {
        objectName: "exitingNote"
        visible: modal.exiting
        height: 36
        spacing: 10
        BusyDots {
            anchors.verticalCenter: parent.verticalCenter
            running: modal.exiting
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.exiting
            color: Theme.text
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
        }
    }
    footer: PrimaryButton {
        objectName: "exitConfirm"
        width: parent.width
        text: Texts.confirm
        busy: modal.exiting
        onClicked: Shell.exitFlow.confirm(modal.option)
    }
}

import QtQuick
import ZarvoDesk

// A full gold button; a busy one shows its text dimmed and takes no press.
Rectangle {
    id: button
    property alias text: label.text
    property bool busy: false
    signal clicked()
    implicitWidth: label.implicitWidth + 48
    implicitHeight: 40
    radius: Theme.radius
    color: area.pressed || busy ? Theme.primary : Theme.seed
    activeFocusOnTab: !busy
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: if (!button.busy) button.clicked()
    Keys.onReturnPressed: if (!button.busy) button.clicked()
    Keys.onEnterPressed: if (!button.busy) button.clicked()
    Keys.onSpacePressed: if (!button.busy) button.clicked()
    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.textOnPrimary
        opacity: button.busy ? 0.7 : 1
        font.pixelSize: Theme.body
        font.bold: true
        font.family: Theme.fontFamily
    }
    FocusRing {}
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !button.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

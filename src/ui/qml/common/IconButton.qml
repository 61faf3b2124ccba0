import QtQuick
import ZarvoDesk

// A small icon that acts as a button: a hand pointer, Tab reaches it, Enter or Space presses it.
Rectangle {
    id: button
    property string icon
    property string name
    signal clicked()
    implicitWidth: 28
    implicitHeight: 28
    radius: 4
    color: area.containsMouse || activeFocus ? Theme.hover : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    LineIcon {
        anchors.centerIn: parent
        name: button.icon
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

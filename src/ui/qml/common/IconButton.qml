import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// A small icon that acts as a button: a hand pointer, a tooltip with its name, Tab reaches it, Enter or
// Space presses it.
Rectangle {
    id: button
    property string icon
    property string name
    signal clicked()
    implicitWidth: 28
    implicitHeight: 28
    radius: 4
    color: area.containsMouse ? Theme.hover : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()
    ToolTip.visible: area.containsMouse && name !== ""
    ToolTip.delay: 500
    ToolTip.text: name

    LineIcon {
        anchors.centerIn: parent
        name: button.icon
    }
    FocusRing {}
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

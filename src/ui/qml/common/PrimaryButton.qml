import QtQuick
import ZarvoDesk

// A full gold button.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()
    implicitWidth: label.implicitWidth + 48
    implicitHeight: 40
    radius: Theme.radius
    color: area.pressed || activeFocus ? Theme.primary : Theme.seed
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.textOnPrimary
        font.pixelSize: Theme.body
        font.bold: true
        font.family: Theme.fontFamily
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

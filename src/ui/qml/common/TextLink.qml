import QtQuick
import ZarvoDesk

// A text that acts as a link button: a hand pointer, Tab reaches it, Enter or Space presses it.
Text {
    id: link
    signal clicked()
    color: Theme.link
    font.pixelSize: Theme.body
    font.family: Theme.fontFamily
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Keys.onSpacePressed: link.clicked()

    FocusRing {
        radius: 4
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}

import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// A 20 x 20 cross of two black bars.
Item {
    id: icon
    signal clicked()
    width: 20
    height: 20
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: Texts.close
    Accessible.onPressAction: icon.clicked()
    Keys.onReturnPressed: icon.clicked()
    Keys.onSpacePressed: icon.clicked()
    ToolTip.visible: area.containsMouse
    ToolTip.delay: 500
    ToolTip.text: Texts.close

    Repeater {
        model: [45, -45]
        Rectangle {
            anchors.centerIn: parent
            width: 20
            height: 1.5
            rotation: modelData
            color: "black"
        }
    }
    FocusRing {
        radius: 4
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: icon.clicked()
    }
}

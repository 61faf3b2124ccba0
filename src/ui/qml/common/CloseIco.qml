import QtQuick

// A 20 x 20 cross of two black bars.
Item {
    id: icon
    signal clicked()
    width: 20
    height: 20
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "关闭"
    Accessible.onPressAction: icon.clicked()
    Keys.onReturnPressed: icon.clicked()
    Keys.onSpacePressed: icon.clicked()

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
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: icon.clicked()
    }
}

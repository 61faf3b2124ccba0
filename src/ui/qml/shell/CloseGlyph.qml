import QtQuick

// The title bar's close button face: a small cross.
Rectangle {
    property color crossColor: "black"
    radius: 3
    color: "transparent"
    Repeater {
        model: [45, -45]
        Rectangle {
            anchors.centerIn: parent
            width: 11
            height: 1.5
            rotation: modelData
            color: crossColor
        }
    }
}

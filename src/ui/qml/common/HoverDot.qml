import QtQuick

// Shows `normal`, or `hovered` while the pointer is over it; the pointer is a hand.
Item {
    id: dot
    property Component normal
    property Component hovered
    readonly property bool containsMouse: area.containsMouse
    signal clicked()
    implicitWidth: shown.implicitWidth
    implicitHeight: shown.implicitHeight

    Loader {
        id: shown
        anchors.fill: parent
        sourceComponent: area.containsMouse ? dot.hovered : dot.normal
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: dot.clicked()
    }
}

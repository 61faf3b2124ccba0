import QtQuick

// The title bar's minimise button face: a short black line.
Rectangle {
    radius: 3
    color: "transparent"
    Rectangle {
        anchors.centerIn: parent
        width: 10
        height: 1.5
        color: "black"
    }
}

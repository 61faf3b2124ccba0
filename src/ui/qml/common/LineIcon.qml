import QtQuick

// An 18 x 18 line icon drawn from plain shapes: "copy", "edit", "view_on" (an open eye) or "view_off"
// (the eye crossed out). Shapes rather than pictures: the software scene draws them without textures.
Item {
    id: icon
    property string name
    property color ink: "#333333"
    width: 18
    height: 18

    // copy: two overlapping sheets
    Rectangle {
        visible: icon.name === "copy"
        x: 1; y: 1; width: 11; height: 11; radius: 2
        color: "transparent"; border.color: icon.ink; border.width: 1.5
    }
    Rectangle {
        visible: icon.name === "copy"
        x: 6; y: 6; width: 11; height: 11; radius: 2
        color: "white"; border.color: icon.ink; border.width: 1.5
    }
    // edit: a pencil over a base line
    Rectangle {
        visible: icon.name === "edit"
        x: 7; y: 0; width: 4; height: 15; radius: 1
        rotation: 45
        color: "transparent"; border.color: icon.ink; border.width: 1.5
    }
    Rectangle {
        visible: icon.name === "edit"
        x: 2; y: 16; width: 14; height: 1.5
        color: icon.ink
    }
    // eye: the outline and the pupil, crossed out while hidden
    Rectangle {
        visible: icon.name.startsWith("view")
        x: 0; y: 4; width: 18; height: 10; radius: 5
        color: "transparent"; border.color: icon.ink; border.width: 1.5
    }
    Rectangle {
        visible: icon.name.startsWith("view")
        x: 6; y: 6; width: 6; height: 6; radius: 3
        color: icon.ink
    }
    Rectangle {
        visible: icon.name === "view_off"
        anchors.centerIn: parent
        width: 22; height: 1.5
        rotation: 45
        color: icon.ink
    }
}

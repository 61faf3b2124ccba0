import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk

// One row of the settings: a label at the left and a value or a switch at the right. A row with an
// action is a button: a hand pointer, a chevron, Tab reaches it, Enter or Space presses it. An empty
// value shows `placeholder` when one is given.
Rectangle {
    id: row
    property string label
    property string value
    property string placeholder
    property bool hasSwitch: false
    property bool checked: false
    property bool clickable: true
    readonly property bool opens: clickable && !hasSwitch
    default property alias trailing: extra.data
    signal clicked()
    signal toggled(bool on)
    width: parent ? parent.width : 0
    height: 46
    color: area.containsMouse ? "#FAFAFA" : Theme.surface
    activeFocusOnTab: opens
    Accessible.role: hasSwitch ? Accessible.Pane : Accessible.Button
    Accessible.name: value !== "" ? label + " " + value : label
    Accessible.onPressAction: if (row.clickable) row.clicked()
    Keys.onReturnPressed: if (row.clickable) row.clicked()
    Keys.onEnterPressed: if (row.clickable) row.clicked()
    Keys.onSpacePressed: if (row.clickable) row.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: row.opens
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
    Text {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: row.label
        color: Theme.text
        font.pixelSize: Theme.body
        font.family: Theme.fontFamily
    }
    Row {
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 8
        Row {
            id: extra
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
        Text {
            objectName: row.objectName + "Value"
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool blank: row.value === ""
            visible: !blank || row.placeholder !== ""
            width: Math.min(implicitWidth, 280)
            elide: Text.ElideMiddle
            textFormat: Text.PlainText
            text: blank ? row.placeholder : row.value
            color: blank ? "#B8B8B8" : Theme.subtle
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
        }
        BrandSwitch {
            objectName: row.objectName + "Switch"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasSwitch
            activeFocusOnTab: row.hasSwitch
            checked: row.checked
            Accessible.name: row.label
            // The store decides what the switch shows: a click only asks for the change.
            onToggled: {
                const on = checked
                checked = Qt.binding(() => row.checked)
                row.toggled(on)
            }
        }
        Text {
            objectName: "chevron"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.opens
            text: "›"
            color: "#B0B0B0"
            font.pixelSize: 20
            font.family: Theme.fontFamily
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16 }
        height: 1
        color: Theme.divider
    }
    FocusRing {
        anchors.margins: 2
        radius: 4
    }
}

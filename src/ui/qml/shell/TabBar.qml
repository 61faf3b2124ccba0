import QtQuick
import ZarvoDesk

// The home screen's tabs: 被控, 主控, 设置.
Rectangle {
    id: tabBar
    property int currentIndex: 0
    signal selected(int index)
    implicitHeight: 58
    color: Theme.surface

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.divider
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: [
                { label: "被控", icon: "recv" },
                { label: "主控", icon: "send" },
                { label: "设置", icon: "setting" }
            ]
            Item {
                objectName: "tab" + index
                width: tabBar.width / 3
                height: tabBar.height
                readonly property bool current: index === tabBar.currentIndex
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: "qrc:/ZarvoDesk/assets/images/tabbar/" + modelData.icon
                                + (current ? "_active" : "") + ".svg"
                        sourceSize: Qt.size(26, 26)
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        color: current ? Theme.primary : Theme.subtle
                        font.pixelSize: Theme.small
                        font.family: Theme.fontFamily
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tabBar.selected(index)
                }
            }
        }
    }
}

import QtQuick
import ZarvoDesk

// The home screen's tabs: 被控, 主控, 设置. `noticeOnConnect` puts a red mark on the 被控 tab's label (a
// viewer connected while another tab was shown).
Rectangle {
    id: tabBar
    property int currentIndex: 0
    property bool noticeOnConnect: false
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
                { label: Texts.tabConnect, icon: "recv" },
                { label: Texts.tabWeb, icon: "send" },
                { label: Texts.tabSettings, icon: "setting" }
            ]
            Item {
                objectName: "tab" + index
                width: tabBar.width / 3
                height: tabBar.height
                readonly property bool current: index === tabBar.currentIndex
                readonly property bool notice: index === 0 && tabBar.noticeOnConnect
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.description: notice ? Texts.newViewerNotice : ""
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
                        Rectangle {
                            objectName: "viewerNotice"
                            visible: notice
                            anchors { left: parent.right; leftMargin: 2; top: parent.top }
                            width: 8
                            height: 8
                            radius: 4
                            color: Theme.viewerNotice
                        }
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

import QtQuick
import ZarvoDesk

// Three gold dots that light up in turn while something is under way.
Row {
    id: dots
    property bool running: true
    property int lit: 0
    spacing: 4
    Timer {
        interval: 300
        repeat: true
        running: dots.running && dots.visible
        onTriggered: dots.lit = (dots.lit + 1) % 3
    }
    Repeater {
        model: 3
        Rectangle {
            width: 8
            height: 8
            radius: 4
            color: Theme.seed
            opacity: index === dots.lit ? 1 : 0.35
        }
    }
}

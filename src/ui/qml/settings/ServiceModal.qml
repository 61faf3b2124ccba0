import QtQuick
import ZarvoDesk
import ZarvoDesk.Store

// The service statistics: whether the UDP side channel has an address and the bridge is connected.
Panel {
    property var props: ({})
    title: Texts.serviceStats
    Repeater {
        model: [
            "udpIp:" + (Controller.udpIp !== "" ? "true" : "false"),
            "wsClientOk:" + (Controller.wsClientOk ? "true" : "false")
        ]
        Text {
            objectName: "serviceLine"
            text: modelData
            color: Theme.text
            font.pixelSize: Theme.body
            font.family: Theme.fontFamily
        }
    }
}

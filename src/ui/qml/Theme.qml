pragma Singleton
import QtQuick

// Colours and type scale of the window, derived from the gold seed colour.
QtObject {
    readonly property color seed: "#FFD700"
    readonly property color primary: "#D4A800"
    readonly property color primarySoft: "#FFF6CC"
    readonly property color textOnPrimary: "#3A3000"
    readonly property color background: "#F7F7F5"
    readonly property color surface: "#FFFFFF"
    readonly property color text: "#1F1F1F"
    readonly property color subtle: "#8A8A8A"
    readonly property color divider: "#E8E8E8"
    readonly property color link: "#1677FF"
    readonly property color danger: "#E86C62"
    readonly property color hover: "#E6E6E6"
    // The keyboard's place: a ring of its own colour, never the hover's shade.
    readonly property color focusRing: "#1677FF"
    readonly property color windowBorder: "#C8C8C8"
    readonly property color switchOff: "#C9C9C9"
    readonly property color viewerNotice: "#E53935"
    readonly property string fontFamily: "Noto Sans CJK SC"
    readonly property int small: 12
    readonly property int body: 14
    readonly property int title: 16
    readonly property int large: 22
    readonly property int gap: 12
    readonly property int radius: 8
    readonly property int animationMs: 200
}

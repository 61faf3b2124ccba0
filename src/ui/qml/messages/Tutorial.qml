import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// How to control this computer from a browser.
Panel {
    property var props: ({})
    title: Texts.tutorial
    maxContentHeight: 260
    Repeater {
        model: [
            Texts.tutorialStep1 + "<a href=\"" + Shell.website + "\">" + Shell.website + "</a>",
            Texts.tutorialStep2,
            Texts.tutorialStep3,
            Texts.recommended + "<a href=\"https://www.google.com/chrome/\">" + Texts.chrome + "</a>、"
                + "<a href=\"https://www.microsoft.com/edge/download\">" + Texts.edge + "</a>、"
                + "<a href=\"https://viayoo.com/\">" + Texts.via + "</a>、" + Texts.safari
        ]
        HtmlText {
            width: parent ? parent.width : 0
            html: "<p>" + modelData + "</p>"
        }
    }
}

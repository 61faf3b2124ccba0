import QtQuick
import ZarvoDesk
import ZarvoDesk.Shell

// How to control this computer from a browser.
Panel {
    property var props: ({})
    title: "使用教程"
    maxContentHeight: 260
    Repeater {
        model: [
            "1，使用浏览器打开：<a href=\"" + Shell.website + "\">" + Shell.website + "</a>",
            "2，在远程控制设备里输入被控端的设备码，点击连接后，输入被控端的连接密码",
            "3，开始远程！",
            "推荐使用：<a href=\"https://www.google.com/chrome/\">Chrome浏览器</a>、"
                + "<a href=\"https://www.microsoft.com/edge/download\">Edge浏览器</a>、"
                + "<a href=\"https://viayoo.com/\">Via浏览器</a>、Safari浏览器"
        ]
        HtmlText {
            width: parent ? parent.width : 0
            html: "<p>" + modelData + "</p>"
        }
    }
}

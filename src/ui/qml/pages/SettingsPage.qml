import QtQuick
import QtQuick.Controls.Basic
import ZarvoDesk
import ZarvoDesk.Store
import ZarvoDesk.Shell

// The 设置 tab: diagnostics, messages, links, power-on, the custom servers, the version and the cache.
// Every value follows the store; a change goes through Shell.settings, which saves and sends it.
Item {
    objectName: "settingsPage"

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Column {
            width: Math.min(parent.width - 32, 520)
            x: (parent.width - width) / 2
            topPadding: 16
            bottomPadding: 16

            SettingRow {
                objectName: "logRow"
                label: "日志记录"
                onClicked: Shell.showCustomDialog("LogModal")
            }
            SettingRow {
                objectName: "serviceRow"
                label: "服务统计"
                onClicked: Shell.showCustomDialog("ServiceModal")
            }
            SettingRow {
                objectName: "messageRow"
                label: "消息中心"
                value: Controller.globalMsgList.length + "条消息"
                onClicked: Shell.showCustomDialog("MsgCenter")
            }
            SettingRow {
                objectName: "faqRow"
                label: "问题反馈"
                value: "点击跳转"
                onClicked: Shell.handleOpenUrl(Shell.website + "/#/faq")
            }
            SettingRow {
                objectName: "powerBootRow"
                label: "开机自启（无人值守）"
                hasSwitch: true
                checked: Controller.powerBoot
                onToggled: (on) => Shell.settings.handlePowerBoot(on)
            }
            SettingRow {
                objectName: "customApiRow"
                label: "自定义api服务器"
                hasSwitch: true
                checked: Controller.useCustomApi
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Api, on)
            }
            SettingRow {
                objectName: "apiRow"
                label: "api服务器"
                value: Controller.customApiServer.open ? (Controller.customApiServer.api || "")
                                                       : (Controller.apiServer.api || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Api)
            }
            SettingRow {
                objectName: "customWssRow"
                label: "自定义wss服务器"
                hasSwitch: true
                checked: Controller.useCustomWss
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Wss, on)
            }
            SettingRow {
                objectName: "wssRow"
                label: "wss服务器"
                value: Controller.customWssServer.open ? (Controller.customWssServer.wss || "")
                                                       : (Controller.wssServer.wss || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Wss)
            }
            SettingRow {
                objectName: "customTurnRow"
                label: "自定义中继服务器"
                hasSwitch: true
                checked: Controller.useCustomTurn
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Turn, on)
            }
            SettingRow {
                objectName: "turnRow"
                label: "中继服务器"
                value: Controller.customTurnServer.open ? (Controller.customTurnServer.urls || "")
                                                        : (Controller.turnServer.urls || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Turn)
            }
            SettingRow {
                objectName: "versionRow"
                label: "当前版本"
                value: "v" + (Controller.packageInfo.version || "")
                clickable: false
                TextLink {
                    objectName: "newVersion"
                    visible: Controller.versionInfo.checkUpdate === 1 && Controller.versionInfo.isUpdate === 1
                    text: "有新版本"
                    color: Theme.primary
                    onClicked: Shell.showCustomDialog("UpdateModal")
                }
            }
            SettingRow {
                objectName: "buildTimeRow"
                label: "构建时间"
                value: Shell.settings.buildTime
                clickable: false
            }
            SettingRow {
                objectName: "downloadRow"
                label: "客户端下载"
                onClicked: Shell.handleOpenUrl(Shell.website + "/#/download")
            }
            SettingRow {
                objectName: "clearCacheRow"
                label: "清除缓存"
                onClicked: Shell.settings.clearCache()
            }
        }
    }
}

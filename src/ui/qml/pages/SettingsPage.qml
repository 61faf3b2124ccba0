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
                label: Texts.logs
                onClicked: Shell.showCustomDialog("LogModal")
            }
            SettingRow {
                objectName: "serviceRow"
                label: Texts.serviceStats
                onClicked: Shell.showCustomDialog("ServiceModal")
            }
            SettingRow {
                objectName: "messageRow"
                label: Texts.messageCenter
                value: Controller.globalMsgList.length + Texts.messageCount
                onClicked: Shell.showCustomDialog("MsgCenter")
            }
            SettingRow {
                objectName: "faqRow"
                label: Texts.feedback
                value: Texts.clickToOpen
                onClicked: Shell.handleOpenUrl(Shell.website + "/#/faq")
            }
            SettingRow {
                objectName: "powerBootRow"
                label: Texts.powerBoot
                hasSwitch: true
                checked: Controller.powerBoot
                onToggled: (on) => Shell.settings.handlePowerBoot(on)
            }
            SettingRow {
                objectName: "customApiRow"
                label: Texts.customApi
                hasSwitch: true
                checked: Controller.useCustomApi
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Api, on)
            }
            SettingRow {
                objectName: "apiRow"
                label: Texts.apiServer
                placeholder: Texts.notSet
                value: Controller.customApiServer.open ? (Controller.customApiServer.api || "")
                                                       : (Controller.apiServer.api || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Api)
            }
            SettingRow {
                objectName: "customWssRow"
                label: Texts.customWss
                hasSwitch: true
                checked: Controller.useCustomWss
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Wss, on)
            }
            SettingRow {
                objectName: "wssRow"
                label: Texts.wssServer
                placeholder: Texts.notSet
                value: Controller.customWssServer.open ? (Controller.customWssServer.wss || "")
                                                       : (Controller.wssServer.wss || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Wss)
            }
            SettingRow {
                objectName: "customTurnRow"
                label: Texts.customTurn
                hasSwitch: true
                checked: Controller.useCustomTurn
                onToggled: (on) => Shell.settings.setCustomSwitch(SettingState.Turn, on)
            }
            SettingRow {
                objectName: "turnRow"
                label: Texts.turnServer
                placeholder: Texts.notSet
                value: Controller.customTurnServer.open ? (Controller.customTurnServer.urls || "")
                                                        : (Controller.turnServer.urls || "")
                onClicked: Shell.settings.openServerDialog(SettingState.Turn)
            }
            SettingRow {
                objectName: "versionRow"
                label: Texts.currentVersion
                value: "v" + (Controller.packageInfo.version || "")
                clickable: false
                // Gold with dark letters: readable, where gold letters on white were not.
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: Controller.versionInfo.checkUpdate === 1 && Controller.versionInfo.isUpdate === 1
                    width: newVersion.implicitWidth + 16
                    height: 22
                    radius: 11
                    color: Theme.seed
                    TextLink {
                        id: newVersion
                        objectName: "newVersion"
                        anchors.centerIn: parent
                        text: Texts.newVersion
                        color: Theme.textOnPrimary
                        font.pixelSize: Theme.small
                        font.bold: true
                        onClicked: Shell.showCustomDialog("UpdateModal")
                    }
                }
            }
            SettingRow {
                objectName: "buildTimeRow"
                label: Texts.buildTime
                value: Shell.settings.buildTime
                clickable: false
            }
            SettingRow {
                objectName: "downloadRow"
                label: Texts.download
                onClicked: Shell.handleOpenUrl(Shell.website + "/#/download")
            }
            SettingRow {
                objectName: "clearCacheRow"
                label: Texts.clearCache
                onClicked: Shell.settings.clearCache()
            }
        }
    }
}

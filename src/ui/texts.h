#pragma once

#include <QString>

// Every text the view models show (toasts, the tray's menu, the tip dialog, the address checks'
// reasons), each in one place. The screens' own texts are in qml/Texts.qml.
namespace zarvo::texts {

inline constexpr char kBackPressHint[] = "再按一次退出ZarvoDesk";
inline constexpr char kCopySucceeded[] = "复制成功";
inline constexpr char kCopyFailed[] = "复制失败";
inline constexpr char kAccountEmpty[] = "设备码和连接密码不能为空";
inline constexpr char kAccountLength[] = "设备码和连接密码要求8位！";
inline constexpr char kLoggedIn[] = "登录成功！";
inline constexpr char kRegistered[] = "注册成功！";
inline constexpr char kSamePassword[] = "新密码不能与旧密码相同！";
inline constexpr char kPasswordChanged[] = "更新连接密码成功！";
inline constexpr char kCacheCleared[] = "清除成功！";
inline constexpr char kSaveFailed[] = "保存失败，请重试";
inline constexpr char kPowerBootFailed[] = "开机自启设置失败，已恢复原来的设置";
inline constexpr char kOpenInBrowser[] = "请使用浏览器打开：\n";
inline constexpr char kTrayOpen[] = "打开主界面";
inline constexpr char kTrayExit[] = "退出";
inline constexpr char kApiAddressRefused[] =
    "api服务器地址无效：请填写以 http:// 或 https:// 开头、带主机名的完整地址，例如 https://api.example.com"
    "（不含用户名、密码、查询参数或 # 片段）";
inline constexpr char kWssAddressRefused[] =
    "wss服务器地址无效：请填写以 wss://、ws://、https:// 或 http:// 开头、带主机名的完整地址，例如 "
    "wss://signal.example.com（不含用户名、密码、查询参数或 # 片段）";
inline constexpr char kRelayAddressMissing[] = "请填写中继服务器地址，例如 turn:host:3478";
// %1: which address of the list (1 for the first).
inline constexpr char kRelayAddressRefused[] =
    "第%1个中继服务器地址无效：请填写以 turn:、turns: 或 stun: 开头、带主机名的地址，例如 turn:host:3478";

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace zarvo::texts

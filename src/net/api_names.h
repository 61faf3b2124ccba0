#pragma once

// Fixed names of the API: identification tables, configuration sections, message kinds.

#include <QLatin1StringView>

namespace zarvo {

// The client platform names the service knows, each sent as it is. This agent always sends windows.
namespace ClientEnv {
inline constexpr QLatin1StringView android{"android"};
inline constexpr QLatin1StringView ios{"ios"};
inline constexpr QLatin1StringView ipad{"ipad"};
inline constexpr QLatin1StringView web{"web"};
inline constexpr QLatin1StringView web_mobile{"web_mobile"};
inline constexpr QLatin1StringView web_pc{"web_pc"};
inline constexpr QLatin1StringView windows{"windows"};
inline constexpr QLatin1StringView macos{"macos"};
inline constexpr QLatin1StringView linux_{"linux"};  // `linux` is a predefined macro
}  // namespace ClientEnv

// Application identifiers sent in the identification headers.
namespace AppName {
inline constexpr QLatin1StringView zarvo_desk{"zarvo_desk"};
}  // namespace AppName

// Names of the server's configuration sections.
namespace DeskConfigKey {
inline constexpr QLatin1StringView corvinVersionConfig{"corvinVersionConfig"};
inline constexpr QLatin1StringView pellimVersionConfig{"pellimVersionConfig"};
inline constexpr QLatin1StringView turnserver{"turnserver"};
inline constexpr QLatin1StringView adConfig{"adConfig"};
}  // namespace DeskConfigKey

// Kinds of global message records.
namespace GlobalMsgType {
inline constexpr QLatin1StringView user{"user"};
inline constexpr QLatin1StringView system{"system"};
inline constexpr QLatin1StringView activity{"activity"};
inline constexpr QLatin1StringView notification{"notification"};
inline constexpr QLatin1StringView alwaysRedMsg{"alwaysRedMsg"};
}  // namespace GlobalMsgType

}  // namespace zarvo

#include "evdev_key_table.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace zarvo::wayland {

namespace {

// Virtual-key code, evdev key code. Letters and the keypad's digits lie in rows, not in order. Clear (12)
// has no key on a PC keyboard's layouts, so a compositor that takes key codes cannot type it.
constexpr std::array kKeys{
    std::pair{8, KEY_BACKSPACE},    std::pair{9, KEY_TAB},          std::pair{13, KEY_ENTER},
    std::pair{19, KEY_PAUSE},       std::pair{20, KEY_CAPSLOCK},    std::pair{27, KEY_ESC},
    std::pair{32, KEY_SPACE},       std::pair{33, KEY_PAGEUP},      std::pair{34, KEY_PAGEDOWN},
    std::pair{35, KEY_END},         std::pair{36, KEY_HOME},        std::pair{37, KEY_LEFT},
    std::pair{38, KEY_UP},          std::pair{39, KEY_RIGHT},       std::pair{40, KEY_DOWN},
    std::pair{42, KEY_SYSRQ},  // the Print Screen key
    std::pair{45, KEY_INSERT},      std::pair{46, KEY_DELETE},      std::pair{48, KEY_0},
    std::pair{49, KEY_1},           std::pair{50, KEY_2},           std::pair{51, KEY_3},
    std::pair{52, KEY_4},           std::pair{53, KEY_5},           std::pair{54, KEY_6},
    std::pair{55, KEY_7},           std::pair{56, KEY_8},           std::pair{57, KEY_9},
    std::pair{65, KEY_A},           std::pair{66, KEY_B},           std::pair{67, KEY_C},
    std::pair{68, KEY_D},           std::pair{69, KEY_E},           std::pair{70, KEY_F},
    std::pair{71, KEY_G},           std::pair{72, KEY_H},           std::pair{73, KEY_I},
    std::pair{74, KEY_J},           std::pair{75, KEY_K},           std::pair{76, KEY_L},
    std::pair{77, KEY_M},           std::pair{78, KEY_N},           std::pair{79, KEY_O},
    std::pair{80, KEY_P},           std::pair{81, KEY_Q},           std::pair{82, KEY_R},
    std::pair{83, KEY_S},           std::pair{84, KEY_T},           std::pair{85, KEY_U},
    std::pair{86, KEY_V},           std::pair{87, KEY_W},           std::pair{88, KEY_X},
    std::pair{89, KEY_Y},           std::pair{90, KEY_Z},           std::pair{91, KEY_LEFTMETA},
    std::pair{92, KEY_RIGHTMETA},   std::pair{93, KEY_COMPOSE},  // the Menu key
    std::pair{96, KEY_KP0},         std::pair{97, KEY_KP1},         std::pair{98, KEY_KP2},
    std::pair{99, KEY_KP3},         std::pair{100, KEY_KP4},        std::pair{101, KEY_KP5},
    std::pair{102, KEY_KP6},        std::pair{103, KEY_KP7},        std::pair{104, KEY_KP8},
    std::pair{105, KEY_KP9},        std::pair{106, KEY_KPASTERISK}, std::pair{107, KEY_KPPLUS},
    std::pair{109, KEY_KPMINUS},    std::pair{110, KEY_KPDOT},      std::pair{111, KEY_KPSLASH},
    std::pair{112, KEY_F1},         std::pair{113, KEY_F2},         std::pair{114, KEY_F3},
    std::pair{115, KEY_F4},         std::pair{116, KEY_F5},         std::pair{117, KEY_F6},
    std::pair{118, KEY_F7},         std::pair{119, KEY_F8},         std::pair{120, KEY_F9},
    std::pair{121, KEY_F10},        std::pair{122, KEY_F11},        std::pair{123, KEY_F12},
    std::pair{124, KEY_F13},        std::pair{125, KEY_F14},        std::pair{126, KEY_F15},
    std::pair{127, KEY_F16},        std::pair{128, KEY_F17},        std::pair{129, KEY_F18},
    std::pair{130, KEY_F19},        std::pair{131, KEY_F20},        std::pair{132, KEY_F21},
    std::pair{133, KEY_F22},        std::pair{134, KEY_F23},        std::pair{135, KEY_F24},
    std::pair{145, KEY_SCROLLLOCK}, std::pair{160, KEY_LEFTSHIFT},  std::pair{161, KEY_RIGHTSHIFT},
    std::pair{162, KEY_LEFTCTRL},   std::pair{163, KEY_RIGHTCTRL},  std::pair{164, KEY_LEFTALT},
    std::pair{165, KEY_RIGHTALT},   std::pair{173, KEY_MUTE},       std::pair{174, KEY_VOLUMEDOWN},
    std::pair{175, KEY_VOLUMEUP},   std::pair{176, KEY_NEXTSONG},   std::pair{177, KEY_PREVIOUSSONG},
    std::pair{178, KEY_STOPCD},     std::pair{179, KEY_PLAYPAUSE},  std::pair{186, KEY_SEMICOLON},
    std::pair{187, KEY_EQUAL},      std::pair{188, KEY_COMMA},      std::pair{189, KEY_MINUS},
    std::pair{190, KEY_DOT},        std::pair{191, KEY_SLASH},      std::pair{192, KEY_GRAVE},
    std::pair{219, KEY_LEFTBRACE},  std::pair{220, KEY_BACKSLASH},  std::pair{221, KEY_RIGHTBRACE},
    std::pair{222, KEY_APOSTROPHE},
};

}  // namespace

int evdevKeyForVirtualKey(int virtualKey)
{
    for (const auto &[code, key] : kKeys) {
        if (code == virtualKey)
            return key;
    }
    return KEY_RESERVED;
}

}  // namespace zarvo::wayland

#include "virtual_key_table.h"

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace zarvo {

namespace {

struct KeyRun {
    int firstVirtualKey;
    int lastVirtualKey;
    unsigned long firstKeysym;  // the run's keysyms are consecutive
};

constexpr std::array kRuns{
    KeyRun{48, 57, XK_0},      // digit keys
    KeyRun{65, 90, XK_a},      // letter keys: the key, not the capital; Shift comes as its own key
    KeyRun{96, 105, XK_KP_0},  // VK_NUMPAD0..9
    KeyRun{112, 135, XK_F1},   // VK_F1..F24
};

constexpr std::array kSingles{
    std::pair{8, XK_BackSpace},
    std::pair{9, XK_Tab},
    std::pair{12, XK_Clear},
    std::pair{13, XK_Return},
    std::pair{19, XK_Pause},
    std::pair{20, XK_Caps_Lock},
    std::pair{27, XK_Escape},
    std::pair{32, XK_space},
    std::pair{33, XK_Prior},
    std::pair{34, XK_Next},
    std::pair{35, XK_End},
    std::pair{36, XK_Home},
    std::pair{37, XK_Left},
    std::pair{38, XK_Up},
    std::pair{39, XK_Right},
    std::pair{40, XK_Down},
    std::pair{42, XK_Print},
    std::pair{45, XK_Insert},
    std::pair{46, XK_Delete},
    std::pair{91, XK_Super_L},
    std::pair{92, XK_Super_R},
    std::pair{93, XK_Menu},
    std::pair{106, XK_KP_Multiply},
    std::pair{107, XK_KP_Add},
    std::pair{109, XK_KP_Subtract},
    std::pair{110, XK_KP_Decimal},
    std::pair{111, XK_KP_Divide},
    std::pair{145, XK_Scroll_Lock},
    std::pair{160, XK_Shift_L},
    std::pair{161, XK_Shift_R},
    std::pair{162, XK_Control_L},
    std::pair{163, XK_Control_R},
    std::pair{164, XK_Alt_L},
    std::pair{165, XK_Alt_R},
    std::pair{173, XF86XK_AudioMute},
    std::pair{174, XF86XK_AudioLowerVolume},
    std::pair{175, XF86XK_AudioRaiseVolume},
    std::pair{176, XF86XK_AudioNext},
    std::pair{177, XF86XK_AudioPrev},
    std::pair{178, XF86XK_AudioStop},
    std::pair{179, XF86XK_AudioPlay},
    std::pair{186, XK_semicolon},
    std::pair{187, XK_equal},
    std::pair{188, XK_comma},
    std::pair{189, XK_minus},
    std::pair{190, XK_period},
    std::pair{191, XK_slash},
    std::pair{192, XK_grave},
    std::pair{219, XK_bracketleft},
    std::pair{220, XK_backslash},
    std::pair{221, XK_bracketright},
    std::pair{222, XK_apostrophe},
};

}  // namespace

unsigned long keysymForVirtualKey(int virtualKey)
{
    for (const KeyRun &run : kRuns) {
        if (virtualKey >= run.firstVirtualKey && virtualKey <= run.lastVirtualKey)
            return run.firstKeysym + unsigned(virtualKey - run.firstVirtualKey);
    }
    for (const auto &[code, keysym] : kSingles) {
        if (code == virtualKey)
            return static_cast<unsigned long>(keysym);
    }
    return NoSymbol;
}

}  // namespace zarvo

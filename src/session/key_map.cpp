#include "key_map.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace zarvo {

namespace {

// Assigns `virtualKeys` in turn to the viewer codes starting at `firstCode`.
void addRun(std::map<int, int> &map, int firstCode, std::initializer_list<int> virtualKeys)
{
    int code = firstCode;
    for (const int virtualKey : virtualKeys)
        map.emplace(code++, virtualKey);
}

// Assigns first + offset .. last + offset to the viewer codes first .. last.
void addShiftedRun(std::map<int, int> &map, int first, int last, int offset)
{
    for (int code = first; code <= last; ++code)
        map.emplace(code, code + offset);
}

std::map<int, int> buildKeyToWinMap()
{
    std::map<int, int> map;
    map.emplace(0, 27);                                         // escape
    addShiftedRun(map, 1, 24, 111);                             // F1 to F24
    addRun(map, 25, {42, 145, 19, 192});                        // print, scroll lock, pause, ` ~
    addShiftedRun(map, 29, 37, 20);                             // digits 1 to 9
    addRun(map, 38, {48, 189, 187, 8, 45, 36, 33});             // 0, - =, backspace, insert, home, page up
    addRun(map, 46, {110, 111, 106, 109, 9});                   // numpad . / * -, tab
    addRun(map, 51, {81, 87, 69, 82, 84, 89, 85, 73, 79, 80});  // Q to P
    addRun(map, 61, {219, 221, 220, 46, 35, 34});               // [ ] \, delete, end, page down
    addRun(map, 67, {103, 104, 105, 107, 20});                  // numpad 7 8 9 +, caps lock
    addRun(map, 72, {65, 83, 68, 70, 71, 72, 74, 75, 76});      // A to L
    addRun(map, 81, {186, 222, 13, 100, 101, 102, 160});        // ; ', enter, numpad 4 5 6, left shift
    addRun(map, 88, {90, 88, 67, 86, 66, 78, 77});              // Z to M
    addRun(map, 95, {188, 190, 191, 161, 38, 97, 98, 99, 13});  // , . /, right shift, up, numpad 1 2 3 enter
    addRun(map, 104, {162, 91, 91, 91, 164, 164, 163, 92, 92, 165, 92, 165});  // control, windows, alt
    addRun(map, 116, {32, 93, 0, 37, 40, 39, 96, 110, 12});      // space, menu, -, arrows, numpad 0 . clear
    addRun(map, 125, {173, 174, 175, 179, 178, 179, 177, 176});  // volume and media keys
    addRun(map, 133, {0, 0, 0, 0});                              // keys without a Windows counterpart
    return map;
}

}  // namespace

const std::map<int, int> &keyToWinMap()
{
    static const std::map<int, int> map = buildKeyToWinMap();
    return map;
}

int handleKeyCode(const Json &code)
{
    const auto &map = keyToWinMap();
    if (code.is_number()) {
        const double value = code.get<double>();
        if (std::trunc(value) == value && value >= map.begin()->first && value <= map.rbegin()->first) {
            if (const auto entry = map.find(int(value)); entry != map.end())
                return entry->second;
        }
    }
    // Not the code itself: the error goes to the log, and a code is what the viewer typed.
    throw std::out_of_range("no key for a code of the key event");
}

}  // namespace zarvo

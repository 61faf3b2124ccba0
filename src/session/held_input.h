#pragma once

#include <QString>

#include <set>

namespace zarvo {

// The keys and mouse buttons the viewers pressed and have not released yet, so that the end of
// the last session can release them and nothing stays stuck down on this machine.
class HeldInput {
public:
    enum class Button { Left, Right, Middle };

    void keyPressed(int virtualKey);
    void keyReleased(int virtualKey) { m_keys.erase(virtualKey); }
    void buttonPressed(Button button) { m_buttons.insert(button); }
    void buttonReleased(Button button) { m_buttons.erase(button); }

    bool empty() const { return m_keys.empty() && m_buttons.empty(); }
    // Issues a release for every held key and button (without waiting) and forgets them.
    void releaseAll();

private:
    std::set<int> m_keys;
    std::set<Button> m_buttons;
};

}  // namespace zarvo

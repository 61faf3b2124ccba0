#include "held_input.h"

#include "native_calls.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

void HeldInput::keyPressed(int virtualKey)
{
    // 0 stands for keys without a Windows counterpart: nothing is held down for them.
    if (virtualKey != 0)
        m_keys.insert(virtualKey);
}

void HeldInput::releaseAll()
{
    ZarvoSimulatorPlatform &native = ZarvoSimulatorPlatform::instance();
    for (const int key : m_keys)
        issue(native.keyboardReleaseKey(key));
    for (const Button button : m_buttons) {
        switch (button) {
        case Button::Left: issue(native.mouseLeftButtonRelease()); break;
        case Button::Right: issue(native.mouseRightButtonRelease()); break;
        case Button::Middle: issue(native.mouseMiddleButtonRelease()); break;
        }
    }
    m_keys.clear();
    m_buttons.clear();
}

}  // namespace zarvo

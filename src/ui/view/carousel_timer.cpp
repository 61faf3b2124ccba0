#include "carousel_timer.h"

namespace zarvo {

void CarouselTimer::setCount(int count)
{
    count = qMax(0, count);
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
    if (m_index >= m_count)
        setIndex(0);
    restart();
}

void CarouselTimer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    restart();
}

void CarouselTimer::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
    restart();
}

void CarouselTimer::moveTo(int index)
{
    if (index < 0 || index >= m_count)
        return;
    setIndex(index);
    restart();
}

void CarouselTimer::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

void CarouselTimer::restart()
{
    m_timer.reset();
    if (!m_active || m_pressed || m_count < 2)
        return;
    m_timer = Clock::instance().callEvery(kInterval, [this] { setIndex((m_index + 1) % m_count); });
}

}  // namespace zarvo

#include "wheel_accumulator.h"

#include <cmath>

namespace zarvo {

int WheelAccumulator::add(double delta)
{
    m_remainder += delta;
    const double notches = std::trunc(m_remainder / kUnitsPerNotch);
    if (std::fabs(notches) > kMaxNotches) {
        m_remainder = 0;
        return notches > 0 ? kMaxNotches : -kMaxNotches;
    }
    m_remainder -= notches * kUnitsPerNotch;
    return int(notches);
}

}  // namespace zarvo

#pragma once

namespace zarvo {

// Turns browser wheel deltas into wheel notches: 100 units a notch, the remainder kept for the next
// delta. A delta beyond what anyone scrolls at once is cut to kMaxNotches and its remainder dropped.
class WheelAccumulator {
public:
    static constexpr double kUnitsPerNotch = 100;
    static constexpr int kMaxNotches = 50;

    // Notches to scroll now: positive down (or right), negative up (or left).
    int add(double delta);

private:
    double m_remainder = 0;
};

}  // namespace zarvo

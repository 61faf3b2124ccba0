#pragma once

namespace zarvo::rtc::test {

// The record streams of the sound server PULSE_SERVER names (asked with pactl, with PULSE_COOKIE).
struct RecordStreams {
    int streams = -1;  // -1: pactl gave no answer
    int corked = -1;
    bool operator==(const RecordStreams &) const = default;
};
RecordStreams recordStreams();

}  // namespace zarvo::rtc::test

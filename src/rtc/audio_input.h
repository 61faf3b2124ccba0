#pragma once

#include <QCoroTask>
#include <QString>

namespace zarvo::rtc {

// The sound-server source to capture for an audio input choice: "system" is what the computer plays
// (the monitor of the default output), "microphone" the last input device that is not such a
// monitor (none listed: the default input), anything else the default input (""). Device listing
// runs off the event loop.
QCoro::Task<QString> audioSourceFor(QString audioInput);

}  // namespace zarvo::rtc

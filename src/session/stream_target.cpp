#include "stream_target.h"

#include "session_context.h"

namespace zarvo {

rtc::TuningTarget tuningTarget(const SessionContext &context)
{
    rtc::TuningTarget target;
    if (const auto session = context.rtcMap.find(context.sender); session != context.rtcMap.end())
        target.peerConnection = session->second->peerConnection();
    for (const auto &[screenId, monitor] : context.display.screenResolutions())
        target.screenResolutions.insert(screenId, monitor);
    target.selectScreen = context.selectScreen;
    return target;
}

}  // namespace zarvo

#include "session_replies.h"

#include "core/random_string.h"
#include "session_context.h"

namespace zarvo {

void replyToNewestSession(SessionContext &context, const QString &msgType, const Json &data)
{
    const auto session = context.rtcMap.find(context.sender);
    if (session != context.rtcMap.end())
        session->second->handleDataChannelSend(msgType, zarvoGetRandomString(8), data);
}

}  // namespace zarvo

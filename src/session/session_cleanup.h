#pragma once

#include <QCoroTask>

namespace zarvo {

struct SessionContext;

// What every ended session leaves behind to undo: the privacy screen, the visual effects, the virtual
// displays and, after the last session, the captured streams.
class SessionCleanup {
public:
    explicit SessionCleanup(SessionContext &context) : m_context(context) {}

    // Issues its native calls without waiting for them; never fails.
    QCoro::Task<> handleClose();

private:
    SessionContext &m_context;
};

}  // namespace zarvo

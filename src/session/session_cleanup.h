#pragma once

#include "held_input.h"

#include <QCoroTask>

namespace zarvo {

struct SessionContext;

// What every ended session leaves behind to undo: the privacy screen, the visual effects, the virtual
// displays and, after the last session, the captured streams and the keys and buttons still held.
class SessionCleanup {
public:
    explicit SessionCleanup(SessionContext &context) : m_context(context) {}

    // Issues its native calls without waiting for them; never fails.
    QCoro::Task<> handleClose();
    // The same for a process about to end: the captured streams and held input go whatever sessions are
    // left, and each native call is waited for (within its limit), and so are the ended sessions'
    // pipelines. Never fails.
    QCoro::Task<> handleFinalClose();

    // The viewers' input still held down; the command dispatcher keeps it up to date.
    HeldInput &heldInput() { return m_heldInput; }

private:
    SessionContext &m_context;
    HeldInput m_heldInput;
};

}  // namespace zarvo

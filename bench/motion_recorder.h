#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvo::bench {

// An X client that notes when the pointer moves on a display: every MotionNotify that reaches the root
// window, with its position and the wall-clock time (ms since the epoch) this client read it. Reads
// on a thread of its own, so that the benchmark's event loop delays nothing.
class MotionRecorder {
public:
    struct Motion {
        int x;
        int y;
        double arrivedAt;
    };

    explicit MotionRecorder(const QString &displayName);
    ~MotionRecorder();
    MotionRecorder(const MotionRecorder &) = delete;
    MotionRecorder &operator=(const MotionRecorder &) = delete;

    bool ok() const { return m_ok; }
    // The motions so far, and forgets them.
    std::vector<Motion> take();

private:
    void read(void *display);

    std::atomic<bool> m_stop{false};
    bool m_ok = false;
    std::mutex m_mutex;
    std::vector<Motion> m_motions;
    std::thread m_thread;
};

}  // namespace zarvo::bench

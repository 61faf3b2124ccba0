#include "pipeline_retirement.h"

#include "media_memory.h"

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <thread>
#include <vector>

namespace zarvo::rtc {

namespace {

struct Retirements {
    Retirements()
    {
        // A lingering pipeline mostly waits: a thread each, and none kept once they are down.
        threads.setMaxThreadCount(16);
        threads.setExpiryTimeout(1000);
    }

    QThreadPool threads;
    std::vector<QFuture<void>> pending;  // event loop only
};

Retirements &retirements()
{
    static Retirements instance;
    return instance;
}

}  // namespace

void retirePipeline(ElementRef pipeline, std::chrono::milliseconds linger, std::function<void()> beforeStopping,
                    std::function<void()> whileStopped)
{
    if (!pipeline)
        return;
    Retirements &all = retirements();
    std::erase_if(all.pending, [](const QFuture<void> &retirement) { return retirement.isFinished(); });
    all.pending.push_back(QtConcurrent::run(&all.threads, [pipeline = std::move(pipeline), linger,
                                                           beforeStopping = std::move(beforeStopping),
                                                           whileStopped = std::move(whileStopped)]() mutable {
        std::this_thread::sleep_for(linger);
        if (beforeStopping)
            beforeStopping();
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        if (whileStopped)
            whileStopped();
        pipeline.reset();
        returnFreeHeapPages();
    }));
}

QCoro::Task<> pipelinesRetired()
{
    const std::vector<QFuture<void>> pending = retirements().pending;
    for (const QFuture<void> &retirement : pending)
        co_await retirement;
}

}  // namespace zarvo::rtc

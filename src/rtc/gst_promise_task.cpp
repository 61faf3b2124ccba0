#include "gst_promise_task.h"

#include "webrtc_types.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace zarvo::rtc {

namespace {

struct Reply {
    bool replied = false;       // false: webrtcbin interrupted or dropped the promise
    SharedStructure structure;  // may be null for a plain success
};

struct PendingReply {
    QPromise<Reply> promise;
    bool answered = false;

    void answer(bool replied, GstStructure *structure)
    {
        if (answered)
            return;
        answered = true;
        promise.addResult(Reply{replied, SharedStructure(structure, [](GstStructure *copy) {
                                    if (copy)
                                        gst_structure_free(copy);
                                })});
        promise.finish();
    }
};

}  // namespace

QCoro::Task<SharedStructure> awaitGstPromise(std::function<void(GstPromise *promise)> request, QString operation)
{
    auto *pending = new PendingReply;
    pending->promise.start();
    QFuture<Reply> future = pending->promise.future();
    // The change function runs on webrtcbin's thread; QPromise hands the result over safely and the
    // coroutine resumes on the loop.
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            const bool replied = gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED;
            const GstStructure *reply = replied ? gst_promise_get_reply(promise) : nullptr;
            static_cast<PendingReply *>(data)->answer(replied, reply ? gst_structure_copy(reply) : nullptr);
        },
        pending,
        [](gpointer data) {
            auto *pending = static_cast<PendingReply *>(data);
            pending->answer(false, nullptr);
            delete pending;
        });
    request(promise);
    gst_promise_unref(promise);

    const Reply reply = co_await future;
    if (!reply.replied)
        throw MediaError((operation + QStringLiteral(": no answer from webrtcbin")).toStdString());
    if (reply.structure && gst_structure_has_field(reply.structure.get(), "error")) {
        GError *error = nullptr;
        gst_structure_get(reply.structure.get(), "error", G_TYPE_ERROR, &error, nullptr);
        const QString message = QString::fromUtf8(error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        throw MediaError((operation + QStringLiteral(": ") + message).toStdString());
    }
    co_return reply.structure;
}

}  // namespace zarvo::rtc

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

#include <glib-object.h>

namespace zarvo::rtc {

// Carries work from GStreamer's threads (webrtcbin's own thread, streaming threads) to the Qt loop
// that the owner lives on. Posting never blocks on the loop; work posted after detach(), or still
// queued when the owner is gone, is dropped. Shared between the owner and the signal closures that
// post through it, so a signal firing during teardown never touches freed memory.
class LoopRelay : public std::enable_shared_from_this<LoopRelay> {
public:
    explicit LoopRelay(QObject *owner) : m_owner(owner) {}

    // Any thread: runs `work` with the owner later on the owner's thread, if the owner is still
    // attached then. Create relays with std::make_shared.
    void post(std::function<void(QObject *owner)> work);
    template <typename Owner>
    void postTo(std::function<void(Owner &owner)> work)
    {
        post([work = std::move(work)](QObject *owner) { work(*static_cast<Owner *>(owner)); });
    }
    // Owner's thread: no work posted from now on runs.
    void detach();

    // Connects a GLib signal whose user data is this relay (shared for the closure's lifetime).
    static gulong connect(gpointer instance, const char *signal, GCallback callback,
                          const std::shared_ptr<LoopRelay> &relay)
    {
        return connectShared(instance, signal, callback, relay);
    }
    // The relay behind a callback's user data.
    static LoopRelay &from(gpointer userData) { return sharedFrom<LoopRelay>(userData); }

    // The same for any object shared with the closure, such as one that holds a relay.
    template <typename Shared>
    static gulong connectShared(gpointer instance, const char *signal, GCallback callback,
                                const std::shared_ptr<Shared> &shared)
    {
        return g_signal_connect_data(
            instance, signal, callback, new std::shared_ptr<Shared>(shared),
            [](gpointer userData, GClosure *) { delete static_cast<std::shared_ptr<Shared> *>(userData); },
            GConnectFlags(0));
    }
    template <typename Shared>
    static Shared &sharedFrom(gpointer userData)
    {
        return **static_cast<std::shared_ptr<Shared> *>(userData);
    }

private:
    QObject *attachedOwner();

    std::mutex m_mutex;
    QObject *m_owner;
};

}  // namespace zarvo::rtc

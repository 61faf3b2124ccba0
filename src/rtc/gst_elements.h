#pragma once

#include "gst_ref.h"

#include <QMap>
#include <QString>

#include <vector>

namespace zarvo::rtc {

// Initialises GStreamer once per process (any later call is free).
void ensureGstInitialized();

// A new element of `factory`; MediaError when the plugin is missing. Every element made here is
// counted until it is finalized.
GstElement *makeElement(const char *factory, const char *name = nullptr);

// How many elements made by makeElement are alive, per factory name, and how many other parts of the
// layer that counted themselves with LiveCount, per name (a leak shows here).
QMap<QString, int> liveElements();

// Counts its owner in liveElements() under `name` (a string that lives as long as the process).
class LiveCount {
public:
    explicit LiveCount(const char *name);
    ~LiveCount();
    LiveCount(const LiveCount &) = delete;
    LiveCount &operator=(const LiveCount &) = delete;

private:
    const char *m_name;
};

// Adds the elements to the bin (which takes them) and links them in order; MediaError on failure.
void addAndLink(GstBin *bin, const std::vector<GstElement *> &chain);

CapsPtr capsFromString(const QString &text);
void setCaps(GstElement *capsfilter, const QString &caps);

// The first error waiting on the element's bus (or its parent pipeline's), for error reports.
QString takeBusError(GstElement *pipeline);

// The element's state change; MediaError naming `what` when it fails.
void changeState(GstElement *element, GstState state, const QString &what);

}  // namespace zarvo::rtc

#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QVariantMap>

struct _XDisplay;

namespace zarvo {

struct Monitor {
    int id = 0;
    QByteArray name;  // the RandR monitor name ("DP-1", or a virtual display's)
    QRect geometry;   // in root window pixels
    bool primary = false;
    // RandR geometry is in device pixels already: size times scale is what a picture of the monitor
    // measures, so the scale is 1.
    double scale = 1.0;
};

// True when the server reports monitors (RandR 1.5 or later).
bool hasRandrMonitors(_XDisplay *display);

// The session's monitors as XRandR 1.5 reports them (the whole screen as one monitor where RandR is
// older): the primary first, then left to right and top to bottom. The position in that order is the
// id, so ids stay the same for a given layout.
QList<Monitor> readMonitors(_XDisplay *display);

// The record the program keeps for a monitor: id, size {width, height}, origin {x, y}, scale.
QVariantMap monitorRecord(const Monitor &monitor);
// The records of a monitor list, in its order (getAllScreenResolutions' answer).
QVariantList monitorRecords(const QList<Monitor> &monitors);

}  // namespace zarvo

#pragma once

#include <QList>
#include <QRect>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zarvo::bench {

// A change that runs on the served desktop while started: typing, or full motion.
class DesktopMotion {
public:
    virtual ~DesktopMotion() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Processes measured together, by the part of the path they are ("agent", "displayServer", ...).
using ProcessGroups = std::map<std::string, QList<qint64>>;

// The served desktop as the media benchmarks change it, whatever draws it (an X server, a Wayland
// compositor and its client): an area over the first monitor that takes a colour, and motion on it.
class BenchDesktop {
public:
    virtual ~BenchDesktop() = default;

    // Gives the area a new colour (0xRRGGBB), asked now.
    virtual void fill(unsigned rgb) = 0;
    // When the desktop's own client first drew `rgb` at or after `since` (ms since the epoch); nothing
    // where no client draws (an X server fills its windows itself) or it has not drawn it.
    virtual std::optional<double> drawnAt(unsigned rgb, double since) const = 0;
    // Noise moving over `area` (empty: the whole monitor) every `interval`, stopped until started;
    // null when the desktop cannot show it.
    virtual std::unique_ptr<DesktopMotion>
    motion(QRect area = {}, std::chrono::milliseconds interval = std::chrono::milliseconds(33)) = 0;
    // The processes that draw the picture and hand it to the agent, by part.
    virtual ProcessGroups pictureProcesses() const = 0;
};

}  // namespace zarvo::bench

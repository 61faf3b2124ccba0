#include "load_cpu.h"

#include "colour_flips.h"
#include "figures.h"
#include "process_usage.h"
#include "wait.h"

#include <map>
#include <string>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

// Typing and motion run this long before their window, so that the window sees them at their pace.
constexpr auto kLeadIn = 500ms;
// The agent stops recording 500 ms after the last sound; a second more and the encoder's tail is out.
constexpr auto kSilenceSettles = 1500ms;

// One CPU window per group of processes, over the same wall-clock time.
class GroupWindows {
public:
    explicit GroupWindows(const ProcessGroups &groups)
    {
        for (const auto &[name, pids] : groups)
            m_windows.emplace(name, CpuWindow(pids));
    }
    Json percentOfCore() const
    {
        Json figures = Json::object();
        for (const auto &[name, window] : m_windows)
            figures[name] = rounded(100 * window.coresUsed());
        return figures;
    }

private:
    std::map<std::string, CpuWindow> m_windows;
};

Json window(const std::function<ProcessGroups()> &processes)
{
    const GroupWindows windows(processes());
    test::pumpEvents(kCpuWindow);
    return windows.percentOfCore();
}

}  // namespace

Json measureLoadCpu(const std::function<ProcessGroups()> &processes, DesktopMotion &typing, DesktopMotion &motion,
                    const std::function<double()> &framesShown, const std::function<void(bool paused)> &pauseSound)
{
    Json figures;
    figures["still"] = window(processes);
    if (pauseSound) {
        pauseSound(true);
        test::pumpEvents(kSilenceSettles);
        figures["stillSilent"] = window(processes);
        pauseSound(false);
    }

    typing.start();
    test::pumpEvents(kLeadIn);
    figures["typing"] = window(processes);
    typing.stop();

    motion.start();
    test::pumpEvents(kLeadIn);
    const double framesBefore = framesShown ? framesShown() : 0;
    const double started = nowMs();
    figures["motion"] = window(processes);
    figures["motionFps"] =
        framesShown ? Json(rounded((framesShown() - framesBefore) * 1000 / (nowMs() - started))) : Json();
    motion.stop();
    return figures;
}

Json loadsDescription()
{
    return Json{
        {"cpuWindowSeconds", std::chrono::seconds(kCpuWindow).count()},
        {"typing",
         {{"width", kTypingArea.width()}, {"height", kTypingArea.height()}, {"intervalMs", kTypingInterval.count()}}}};
}

}  // namespace zarvo::bench

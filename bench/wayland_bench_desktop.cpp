#include "wayland_bench_desktop.h"

#include "wait.h"

#include <QStringList>

#include <stdexcept>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

// The painter's motion: a command to the window to start and one to stop.
class PainterMotion : public DesktopMotion {
public:
    PainterMotion(test::WaylandTestWindow &painter, QByteArray start) : m_painter(painter), m_start(std::move(start)) {}
    void start() override { m_painter.send(m_start); }
    void stop() override { m_painter.send("still"); }

private:
    test::WaylandTestWindow &m_painter;
    QByteArray m_start;
};

}  // namespace

WaylandBenchDesktop::WaylandBenchDesktop(int width, int height) : m_login({QSize(width, height)})
{
    m_tone = std::make_unique<rtc::test::TonePlayer>(QStringLiteral("unix:") + m_login.user().runtimeDir() +
                                                     QStringLiteral("/pulse/native"));
    const auto streams = [&] {
        return m_login.outputAsUser(QStringLiteral("pactl"),
                                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    };
    const bool playing = m_tone->playing() && test::waitUntil([&] { return !streams().isEmpty(); });
    if (!playing)
        throw std::runtime_error("the tone does not play on the login's sound server");
}

bool WaylandBenchDesktop::showPainter()
{
    m_painter = std::make_unique<test::WaylandTestWindow>(m_login,
                                                          QStringLiteral(ZARVO_SOURCE_DIR "/bench/wayland_painter.py"));
    return m_painter->waitForLine(QStringLiteral("READY"), 1, 20s);
}

void WaylandBenchDesktop::fill(unsigned rgb)
{
    m_painter->send(QByteArrayLiteral("fill ") + QByteArray::number(rgb, 16).rightJustified(6, '0'));
}

std::optional<double> WaylandBenchDesktop::drawnAt(unsigned rgb, double since) const
{
    // "DRAWN rrggbb ms"
    for (const QString &line : m_painter->linesStartingWith(QStringLiteral("DRAWN "))) {
        const QStringList words = line.split(QLatin1Char(' '));
        const double at = words.value(2).toDouble();
        if (words.size() == 3 && words[1].toUInt(nullptr, 16) == rgb && at >= since)
            return at;
    }
    return std::nullopt;
}

std::unique_ptr<DesktopMotion> WaylandBenchDesktop::motion(QRect area, std::chrono::milliseconds interval)
{
    QByteArray start = QByteArrayLiteral("motion ");
    if (!area.isEmpty())
        start +=
            QStringLiteral("%1 %2 %3 %4 ").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()).toLatin1();
    return std::make_unique<PainterMotion>(*m_painter, start + QByteArray::number(qint64(interval.count())));
}

ProcessGroups WaylandBenchDesktop::pictureProcesses() const
{
    return {{"displayServer", {m_login.compositor()}}, {"pipewire", {m_login.pipewire()}}};
}

}  // namespace zarvo::bench

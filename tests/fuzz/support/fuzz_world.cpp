#include "fuzz_world.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zarvo::fuzz {

void FuzzWorld::settle(std::chrono::milliseconds duration)
{
    clock->advance(duration);
    QCoreApplication::processEvents();
    native->clearCalls();
}

FuzzWorld &fuzzWorld(int *argc, char ***argv, const char *name)
{
    static FuzzWorld world;
    if (world.application)
        return world;
    world.application = new QCoreApplication(*argc, *argv);
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    world.home = new QTemporaryDir(base + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral("-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", (world.home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (world.home->path() + QStringLiteral("/state")).toUtf8());
    // The servers are this machine's, where nothing answers: inputs never reach the built-in ones.
    QFile deployment(world.home->filePath(QStringLiteral("deployment.json")));
    if (deployment.open(QIODevice::WriteOnly))
        deployment.write(
            R"({"apiHost":"127.0.0.1","apiBaseUrl":"http://127.0.0.1:9","signallingUrl":"ws://127.0.0.1:9"})");
    deployment.close();
    qputenv("ZARVODESK_DEPLOYMENT_FILE", deployment.fileName().toUtf8());
    world.clock = new ManualClock();
    Clock::setInstance(world.clock);
    world.native = new FakePlatform();
    ZarvoSimulatorPlatform::setInstance(world.native);
    setConsoleSink([](const QString &) {});
    return world;
}

}  // namespace zarvo::fuzz

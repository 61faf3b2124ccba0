#include "bench_main.h"

#include "core/log.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace zarvo::bench {

int runBenchmark(const char *name, int argc, char **argv, int (*run)(int &argc, char **argv))
{
    try {
        QCoreApplication application(argc, argv);
        setConsoleSink([](const QString &) {});
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s benchmark failed: %s\n", name, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s benchmark failed: unknown exception\n", name);
    }
    return 1;
}

}  // namespace zarvo::bench

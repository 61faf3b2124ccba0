#include "bench_report.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace zarvo::bench {

bool writeSection(const QString &name, const Json &figures)
{
    const std::string text = figures.dump(2);
    std::printf("%s: %s\n", qPrintable(name), text.c_str());
    std::fflush(stdout);
    const QString folder = qEnvironmentVariable("ZARVO_BENCH_REPORT_DIR");
    if (folder.isEmpty())
        return true;
    QSaveFile file(QDir(folder).filePath(name + QStringLiteral(".json")));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the figures into %s\n", qPrintable(folder));
        return false;
    }
    file.write(QByteArray::fromStdString(text));
    return file.commit();
}

}  // namespace zarvo::bench

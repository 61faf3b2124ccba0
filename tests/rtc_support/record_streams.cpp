#include "record_streams.h"

#include "child_process.h"

#include <QProcess>

namespace zarvo::rtc::test {

RecordStreams recordStreams()
{
    QProcess pactl;
    zarvo::test::endWithTheTest(pactl);
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return {};
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    return {int(listing.count(QLatin1String("Source Output #"))), int(listing.count(QLatin1String("Corked: yes")))};
}

}  // namespace zarvo::rtc::test

#include "platform/linux/log_file_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LogFileWriter, AppendsInOrderAndRotates)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/logs/zarvodesk.log";
    {
        LogFileWriter writer(path, 10, 2);
        for (int batch = 0; batch < 4; ++batch) {
            writer.append(QString("line %1 a").arg(batch));
            writer.append(QString("line %1 b 中文").arg(batch));
            writer.flush();
        }
    }
    EXPECT_TRUE(contents(path).startsWith("line 3 a\nline 3 b 中文\n"));
    EXPECT_TRUE(contents(path + ".1").startsWith("line 2 a\n"));
    EXPECT_TRUE(contents(path + ".2").startsWith("line 1 a\n"));
    EXPECT_FALSE(QFile::exists(path + ".3"));
}

}  // namespace
}  // namespace zarvo

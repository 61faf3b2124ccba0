// The session clipboard as other X clients read it.
#include "desktop_fixture.h"
#include "wait.h"

#include <QProcess>

namespace zarvo {
namespace {

class ClipboardTest : public test::DesktopTest {
protected:
    // xclip -o as another client; the channel keeps serving while it waits.
    QByteArray readSelection(const QStringList &options)
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), QStringList{"-o"} + options);
        test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
        return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray("<failed>");
    }
};

TEST_F(ClipboardTest, OtherClientsReadTheTextAndKeepReadingIt)
{
    const QString text = QStringLiteral("Grüße, 世界\nline two");
    test::run(channel().copyToClipboard(text));
    EXPECT_EQ(readSelection({"-selection", "clipboard"}), text.toUtf8());
    EXPECT_EQ(readSelection({"-selection", "primary"}), text.toUtf8());
    test::pumpEvents(std::chrono::milliseconds(500));
    EXPECT_EQ(readSelection({"-selection", "clipboard"}), text.toUtf8());
}

TEST_F(ClipboardTest, OffersItsTargetsAndLatin1ForOldClients)
{
    test::run(channel().copyToClipboard(QStringLiteral("café 中")));
    const QList<QByteArray> targets = readSelection({"-selection", "clipboard", "-t", "TARGETS"}).split('\n');
    for (const char *target : {"TARGETS", "UTF8_STRING", "STRING", "TEXT"})
        EXPECT_TRUE(targets.contains(target)) << target;
    EXPECT_EQ(readSelection({"-selection", "clipboard", "-t", "STRING"}), QByteArray("caf\xe9 ?"));
    EXPECT_EQ(readSelection({"-selection", "clipboard", "-t", "TEXT"}), QStringLiteral("café 中").toUtf8());
    EXPECT_EQ(readSelection({"-selection", "clipboard", "-t", "image/png"}), QByteArray("<failed>"));
}

TEST_F(ClipboardTest, ANewCopyReplacesTheOldText)
{
    test::run(channel().copyToClipboard(QStringLiteral("first")));
    test::run(channel().copyToClipboard(QStringLiteral("second")));
    EXPECT_EQ(readSelection({"-selection", "clipboard"}), QByteArray("second"));
}

}  // namespace
}  // namespace zarvo

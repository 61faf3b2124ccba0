// A file the viewer sends does not fit in what the desktop user may use of the download folder's disk.
#include "agent_session_fixture.h"
#include "small_filesystem.h"
#include "wait.h"

#include <QDir>
#include <QFile>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

// Half of it is root's reserve: the user's writes stop at it, and so must the agent's for the user.
constexpr qint64 kDiskBytes = qint64{4} << 20;
constexpr int kReservedPercent = 50;

// The download folder of the desktop user is that small disk, mounted before the agent starts.
class SmallDiskTest : public AgentSessionTest {
protected:
    explicit SmallDiskTest(const Json &settings) { deviceSettings = settings; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, "c1"));
        const ThrowawayUser &user = stage.userDesktop->user();
        downloads = user.home() + QStringLiteral("/Downloads");
        disk = std::make_unique<SmallFilesystem>(downloads, kDiskBytes, kReservedPercent, user.uid(), user.gid());
        ASSERT_TRUE(disk->problem().isEmpty()) << disk->problem().toStdString();
        ASSERT_NO_FATAL_FAILURE(startDevice());
        page = openViewer(QStringLiteral("screens=0"));
        ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    }

    void send(const QString &name, qint64 bytes)
    {
        stage.browser->eval(page, QStringLiteral("return zarvo.sendFile('%1', 'x'.repeat(%2));").arg(name).arg(bytes));
    }
    QStringList stored() const
    {
        return QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // A file that fits arrives whole, and the session answers: nothing of the refusal is left over.
    void expectTheSessionGoesOn(const QString &name, qint64 bytes)
    {
        send(name, bytes);
        EXPECT_TRUE(waitUntil([&] { return QFile(downloads + QLatin1Char('/') + name).size() == bytes; }, 10s))
            << stored().join(' ').toStdString() << device->output().right(4000).toStdString();
        stage.browser->eval(page, QStringLiteral("return zarvo.send('delayTest', {id: 3});"));
        EXPECT_TRUE(stage.browser->waitFor(
            page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 3)"));
    }

    QString downloads;
    std::unique_ptr<SmallFilesystem> disk;
    int page = -1;
};

// No floor of free room: only the disk itself limits what the user receives.
class DiskLimitTest : public SmallDiskTest {
protected:
    DiskLimitTest() : SmallDiskTest(Json{{"fileFreeSpaceFloor", "0"}}) {}
};

TEST_F(DiskLimitTest, AFileBeyondTheUsersShareStopsAtTheReserveLeavesNothingAndTheSessionGoesOn)
{
    // Root's reserve could hold it, but the agent writes for the user with none of root's capabilities.
    const qint64 beyond = disk->userRoom() + qint64{256} * 1024;
    ASSERT_LT(beyond, kDiskBytes * kReservedPercent / 100 + disk->userRoom());
    send(QStringLiteral("big.bin"), beyond);
    ASSERT_TRUE(waitUntil([&] { return device->countInOutput(QStringLiteral("No space left on device")) > 0; }, 10s))
        << device->output().right(4000).toStdString();
    EXPECT_TRUE(stored().isEmpty()) << stored().join(' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(expectTheSessionGoesOn(QStringLiteral("small.txt"), disk->userRoom() / 2));
}

// The default floor: the smaller of 1 GiB and 5 % of the disk must stay free.
class FreeSpaceFloorTest : public SmallDiskTest {
protected:
    FreeSpaceFloorTest() : SmallDiskTest(Json::object()) {}
};

TEST_F(FreeSpaceFloorTest, AFileThatWouldLeaveLessThanTheFloorIsRefusedBeforeItIsWritten)
{
    const qint64 floor = kDiskBytes * 5 / 100;
    send(QStringLiteral("almost.bin"), disk->userRoom() - floor / 2);
    ASSERT_TRUE(waitUntil([&] { return device->countInOutput(QStringLiteral("must stay free")) > 0; }, 10s))
        << device->output().right(4000).toStdString();
    EXPECT_TRUE(stored().isEmpty()) << stored().join(' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(expectTheSessionGoesOn(QStringLiteral("fits.bin"), disk->userRoom() - 2 * floor));
}

}  // namespace
}  // namespace zarvo::test

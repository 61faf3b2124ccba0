#include "dispatch_fixture.h"
#include "session/file_chunks.h"
#include "session/file_transfer.h"

#include <QtEndian>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

QByteArray chunkFrame(const Json &header, const QByteArray &payload)
{
    const QByteArray headerText = dumpCompact(header).toLatin1();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(headerText.size()), frame.data());
    return frame + headerText + payload;
}

class FileTransferTest : public test::DispatchTest {
protected:
    void addChunk(qint64 key, const Json &index, const QByteArray &payload)
    {
        Json header{{"key", key}};
        if (!index.is_null())
            header["index"] = index;
        collectFileChunk(context().fileChunks, chunkFrame(header, payload));
    }
    void transfer(const Json &key, const Json &name)
    {
        handle(Json{{"msgType", "fileTransfer"}, {"data", {{"key", key}, {"name", name}}}});
    }
    QList<FakePlatform::Call> writes() { return native().callsOf("writeFile"); }
};

TEST_F(FileTransferTest, JoinsChunksInIndexOrderAndReleasesThem)
{
    native().answer("writeFile", QVariant(11));
    addChunk(7, 2, "world");
    addChunk(7, 0, "hello");
    addChunk(7, 1, ", ");
    addChunk(8, 0, "other");
    transfer(7, "C:\\Users\\me/docs\\greeting.txt");
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes()[0].arguments.value("filename").toString(), "greeting.txt");
    EXPECT_EQ(writes()[0].arguments.value("file").toByteArray(), "hello, world");
    EXPECT_TRUE(consoleHas("writeFile res --- 11"));
    EXPECT_FALSE(context().fileChunks.contains(7));
    EXPECT_TRUE(context().fileChunks.contains(8));
    EXPECT_TRUE(peer->sent.isEmpty());
}

TEST_F(FileTransferTest, AHeaderNestedPastTheCapIsRefusedUnwalked)
{
    const QByteArray header = QByteArray(100000, '[') + QByteArray(100000, ']');
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(header.size()), frame.data());
    EXPECT_THROW(collectFileChunk(context().fileChunks, frame + header + "payload"), JsonTooDeep);
    EXPECT_TRUE(context().fileChunks.empty());
}

TEST_F(FileTransferTest, SingleChunkNeedsNoIndex)
{
    addChunk(1, nullptr, "only");
    transfer(1, "a.bin");
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes()[0].arguments.value("file").toByteArray(), "only");
}

TEST_F(FileTransferTest, MissingChunksAreSimplyAbsent)
{
    addChunk(3, 0, "A");
    addChunk(3, 2, "C");
    transfer(3, "gap.txt");
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes()[0].arguments.value("file").toByteArray(), "AC");
}

TEST_F(FileTransferTest, UnknownKeyDoesNothing)
{
    transfer(99, "a.txt");
    EXPECT_TRUE(native().calls().isEmpty());
    EXPECT_FALSE(failed());
}

TEST_F(FileTransferTest, RefusesNamesWithoutAUsableLastComponent)
{
    for (const char *name : {"..", "a/..", "dir\\.", ".", "", "dir/"}) {
        store().logList.set({});
        addChunk(5, 0, "x");
        transfer(5, name);
        EXPECT_TRUE(failed()) << name;
        EXPECT_FALSE(context().fileChunks.contains(5)) << "refused chunks are not kept";
    }
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(FileTransferTest, RefusesWrongFieldsAndUnorderedHeaders)
{
    addChunk(5, 0, "x");
    transfer("5", "a.txt");
    transfer(5, nullptr);
    EXPECT_TRUE(context().fileChunks.contains(5)) << "nothing was read for a malformed request";
    addChunk(5, nullptr, "y");
    store().logList.set({});
    transfer(5, "a.txt");
    EXPECT_TRUE(failed());
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(FileTransferTest, FailedWriteIsAFailure)
{
    native().answer("writeFile", FakePlatform::Failure{"disk full"});
    addChunk(2, 0, "x");
    transfer(2, "a.txt");
    EXPECT_TRUE(failed());
    EXPECT_TRUE(memoryLog().contains("disk full"));
}

// Everything a frame holds counts against the bound, headers and bookkeeping too, and the count is kept
// as frames come and go.
TEST_F(FileTransferTest, FramesCountAgainstTheBoundsAndReleaseThemWhenTheyGo)
{
    FileChunks &chunks = context().fileChunks;
    for (int index = 0; index < 1000; ++index)
        addChunk(1, index, QByteArray());
    EXPECT_GE(chunks.heldBytes(), 1000 * FileChunks::kFrameOverheadBytes);
    for (int index = 1000; index < FileChunks::kMaxFramesPerTransfer; ++index)
        chunks.add(1, DecodedFrame{QByteArray(), QString()});
    EXPECT_THROW(addChunk(1, 0, "one too many"), std::length_error);
    EXPECT_FALSE(chunks.contains(1));
    EXPECT_EQ(chunks.heldBytes(), 0);

    const QByteArray half(FileChunks::kMaxHeldBytes / 2, 'x');
    chunks.add(2, DecodedFrame{half, QString()});
    addChunk(3, 0, "small");
    EXPECT_THROW(chunks.add(3, DecodedFrame{half, QString()}), std::length_error);
    EXPECT_FALSE(chunks.contains(3)) << "the transfer that passed the bound is dropped";
    EXPECT_TRUE(chunks.contains(2));
    transfer(2, "half.bin");
    EXPECT_EQ(chunks.heldBytes(), 0);
}

// A file being written is still in memory: a viewer cannot send the next one beside it past the bound.
TEST_F(FileTransferTest, AFileCountsAgainstTheBoundUntilItIsWritten)
{
    FileChunks &chunks = context().fileChunks;
    native().delay("writeFile", 1s);
    const QByteArray half(FileChunks::kMaxHeldBytes / 2, 'x');
    chunks.add(1, DecodedFrame{half, QString()});
    QCoro::Task<> writing = state.commands().handleMsg(
        dumpCompact(Json{{"msgType", "fileTransfer"}, {"data", {{"key", 1}, {"name", "a"}}}}),
        CommandSource::DataChannel);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_FALSE(chunks.contains(1));
    EXPECT_GE(chunks.heldBytes(), half.size());
    EXPECT_THROW(chunks.add(2, DecodedFrame{half, QString()}), std::length_error);

    advance(1s);
    test::run(std::move(writing));
    EXPECT_EQ(chunks.heldBytes(), 0);
    chunks.add(2, DecodedFrame{half, QString()});
    EXPECT_TRUE(chunks.contains(2));
}

TEST_F(FileTransferTest, DropsTransfersThatStoppedArriving)
{
    addChunk(1, 0, "stale");
    advance(5min);
    addChunk(2, 0, "fresh");
    advance(5min);
    addChunk(2, 1, "still coming");
    advance(FileTransfer::kStaleAfter - 4min);
    EXPECT_FALSE(context().fileChunks.contains(1));
    EXPECT_TRUE(context().fileChunks.contains(2));
    advance(FileTransfer::kStaleAfter);
    EXPECT_TRUE(context().fileChunks.empty());
}

}  // namespace
}  // namespace zarvo

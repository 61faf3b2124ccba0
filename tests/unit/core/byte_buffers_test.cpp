#include "core/byte_buffers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo {
namespace {

TEST(ByteBuffers, MergeKeepsOrderAndLength)
{
    EXPECT_EQ(mergeArrayBuffers({}), QByteArray());
    EXPECT_EQ(mergeArrayBuffers({"ab", "", "cde"}), QByteArray("abcde"));
}

TEST(ByteBuffers, DecodeSplitsHeaderAndPayload)
{
    const DecodedFrame frame = decodeArrayBuffer(QByteArray::fromHex("000000027b7d0102"));
    EXPECT_EQ(frame.decodedString, "{}");
    EXPECT_EQ(frame.buffer, QByteArray::fromHex("0102"));
}

TEST(ByteBuffers, HeaderBytesAreCharactersNotUtf8)
{
    const DecodedFrame frame = decodeArrayBuffer(QByteArray::fromHex("00000002c3a9"));
    EXPECT_EQ(frame.decodedString, QString(QChar(0xC3)) + QChar(0xA9));
    EXPECT_TRUE(frame.buffer.isEmpty());
}

TEST(ByteBuffers, ShortFramesAreRefused)
{
    for (const char *hex : {"", "000000", "00000005ab", "ffffffff00"})
        EXPECT_THROW(decodeArrayBuffer(QByteArray::fromHex(hex)), std::invalid_argument) << hex;
}

}  // namespace
}  // namespace zarvo

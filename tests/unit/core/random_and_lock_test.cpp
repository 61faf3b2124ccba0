#include "core/random_string.h"
#include "core/time_lock.h"
#include "test_environment.h"

#include <QRegularExpression>

namespace zarvo {
namespace {

TEST(RandomString, LengthAndAlphabet)
{
    EXPECT_EQ(zarvoGetRandomString(0), "");
    const QRegularExpression alphabet("^[A-Za-z0-9]{8}$");
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(alphabet.match(zarvoGetRandomString(8)).hasMatch());
    EXPECT_NE(zarvoGetRandomString(16), zarvoGetRandomString(16));
}

class LockTest : public test::AgentTest {};

TEST_F(LockTest, ThrottlesWithinTheIntervalWithoutRenewing)
{
    EXPECT_FALSE(useLock("captureScreen", 100));
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(useLock("captureScreen", 100));
    advance(std::chrono::milliseconds(70));  // 120 ms after the first take
    EXPECT_FALSE(useLock("captureScreen", 100));
    EXPECT_FALSE(useLock("another", 100));
}

}  // namespace
}  // namespace zarvo

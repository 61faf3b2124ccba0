#include "session/key_map.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(KeyMapTest, HoldsEveryCodeFromZeroTo136ExceptFortyFive)
{
    const auto &map = keyToWinMap();
    EXPECT_EQ(map.size(), 136u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.rbegin()->first, 136);
    EXPECT_FALSE(map.contains(45));
}

// The ends of every run and the shared and empty entries.
TEST(KeyMapTest, MapsViewerCodesToVirtualKeys)
{
    const std::pair<int, int> cases[] = {
        {0, 27},    {1, 112},   {24, 135},  {25, 42},   {26, 145},  {27, 19},   {28, 192},  {29, 49},   {37, 57},
        {38, 48},   {39, 189},  {40, 187},  {41, 8},    {42, 45},   {43, 36},   {44, 33},   {46, 110},  {47, 111},
        {48, 106},  {49, 109},  {50, 9},    {51, 81},   {60, 80},   {61, 219},  {62, 221},  {63, 220},  {64, 46},
        {65, 35},   {66, 34},   {67, 103},  {69, 105},  {70, 107},  {71, 20},   {72, 65},   {80, 76},   {81, 186},
        {82, 222},  {83, 13},   {84, 100},  {86, 102},  {87, 160},  {88, 90},   {94, 77},   {95, 188},  {96, 190},
        {97, 191},  {98, 161},  {99, 38},   {100, 97},  {102, 99},  {103, 13},  {104, 162}, {105, 91},  {106, 91},
        {107, 91},  {108, 164}, {109, 164}, {110, 163}, {111, 92},  {112, 92},  {113, 165}, {114, 92},  {115, 165},
        {116, 32},  {117, 93},  {118, 0},   {119, 37},  {120, 40},  {121, 39},  {122, 96},  {123, 110}, {124, 12},
        {125, 173}, {126, 174}, {127, 175}, {128, 179}, {129, 178}, {130, 179}, {131, 177}, {132, 176}, {133, 0},
        {136, 0},
    };
    for (const auto &[code, virtualKey] : cases)
        EXPECT_EQ(handleKeyCode(Json(code)), virtualKey) << "code " << code;
}

TEST(KeyMapTest, ComparesCodesByNumericValue)
{
    EXPECT_EQ(handleKeyCode(Json::parse("12.0")), 123);
    EXPECT_EQ(handleKeyCode(Json::parse("12")), 123);
    EXPECT_EQ(handleKeyCode(Json::parse("1.2e1")), 123);
}

TEST(KeyMapTest, FailsForCodesWithoutAnEntry)
{
    for (const char *code :
         {"45", "137", "-1", "12.5", "\"12\"", "null", "true", "[12]", "1e300", "18446744073709551615"})
        EXPECT_THROW(handleKeyCode(Json::parse(code)), std::out_of_range) << code;
}

}  // namespace
}  // namespace zarvo

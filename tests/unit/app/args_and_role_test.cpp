#include "app/args_parser.h"
#include "app/process_role.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo {
namespace {

TEST(ParseArgsToMap, Rules)
{
    struct Case {
        QStringList input;
        QMap<QString, QString> expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"/usr/bin/zarvodesk", "--hide=1", "--wsPort=4000"}, {{"hide", "1"}, {"wsPort", "4000"}}},
        {{"--wsPort=1", "--wsPort=2"}, {{"wsPort", "2"}}},           // the last one wins
        {{"--wsPort=1=2"}, {}},                                      // three parts: skipped
        {{"--hide"}, {}},                                            // one part: skipped
        {{"-hide=1"}, {}},                                           // single dash: skipped
        {{"--wsPort="}, {{"wsPort", ""}}},                           // empty value kept
        {{"--=value"}, {{"", "value"}}},                             // empty key kept
        {{"--Hide=1", "--hide=2"}, {{"Hide", "1"}, {"hide", "2"}}},  // case-sensitive keys
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseArgsToMap(c.input), c.expected) << c.input.join(' ').toStdString();
}

TEST(DecideRole, OnlySystemAndHideDecide)
{
    struct Case {
        bool system;
        int hide;
        ProcessRole role;
    };
    const Case cases[] = {
        {true, 1, ProcessRole::Service},       {true, -1, ProcessRole::Service},
        {false, 1, ProcessRole::Ui},           {false, -1, ProcessRole::Registration},
        {false, 2, ProcessRole::Registration}, {false, 0, ProcessRole::Registration},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decideRole(c.system, c.hide), c.role) << c.system << " " << c.hide;
}

TEST(ParseArgumentInteger, DigitsOnly)
{
    EXPECT_EQ(parseArgumentInteger("hide", "1"), 1);
    EXPECT_EQ(parseArgumentInteger("wsPort", "-1"), -1);
    EXPECT_EQ(parseArgumentInteger("wsPort", "+47531"), 47531);
    for (const char *bad : {"", "one", "1.0", "0x10", "99999999999"})
        EXPECT_THROW(parseArgumentInteger("hide", bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace zarvo

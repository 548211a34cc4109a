/*
 * Checks the value lists exchanged with a modem: how a wanted list is compared with the values
 * found, and how the raw result of a read-all is split into real values and a verdict on
 * completeness. Lists are compared through Dump, which turns them into text so that a failure
 * shows identifiers and values.
 */
#include "KYVValue.h"

#include <gtest/gtest.h>

namespace {

// The top four bits are the number before the point and the low twelve the one after it: 0x064 is
// 100.
constexpr uint16_t kId100 = 0x1064; // 1.100
constexpr uint16_t kId101 = 0x1065; // 1.101

// Order matters in the text: {kId100, "5"} gives "4196=5;", since 0x1064 is 4196.
std::string Dump(const TdKYVValues& values)
{
    std::string text;
    for (const TKYVValue& value : values)
        text += std::to_string(value.Id) + "=" + value.Value + ";";
    return text;
}

struct ChangedCase {
    const char* what;
    TdKYVValues wanted;
    TdKYVValues found;
    TdKYVValues expected;
};

TEST(KYVValue, DefaultIsNoIdentifierAndEmptyText)
{
    const TKYVValue value;
    EXPECT_EQ(value.Id, 0xFFFF);
    EXPECT_EQ(value.Value, "");
}

TEST(KYVValue, GetChangedValues)
{
    // Each found value with a wanted identifier but another text is reported with the found text;
    // a wanted identifier without any reply gets the "Not found in list" text.
    const std::vector<ChangedCase> cases = {
        {"equal lists", {{kId100, "5"}, {kId101, "x"}}, {{kId100, "5"}, {kId101, "x"}}, {}},
        {"one changed", {{kId100, "5"}}, {{kId100, "6"}}, {{kId100, "6"}}},
        {"not returned", {{kId100, "5"}}, {}, {{kId100, "Not found in list"}}},
        {"two different replies in order", {{kId100, "5"}}, {{kId100, "6"}, {kId100, "7"}},
         {{kId100, "6"}, {kId100, "7"}}},
        {"one equal and one different reply", {{kId100, "5"}}, {{kId100, "5"}, {kId100, "6"}},
         {{kId100, "6"}}},
        {"letter case counts", {{kId100, "On"}}, {{kId100, "ON"}}, {{kId100, "ON"}}},
        {"unwanted found values ignored", {{kId100, "5"}}, {{kId101, "9"}, {kId100, "5"}}, {}},
        {"0xFFFF like any identifier", {{0xFFFF, "a"}, {kId100, "5"}}, {{0xFFFF, "b"}},
         {{0xFFFF, "b"}, {kId100, "Not found in list"}}},
        {"result follows wanted order", {{kId101, "1"}, {kId100, "1"}}, {{kId100, "2"}, {kId101, "2"}},
         {{kId101, "2"}, {kId100, "2"}}},
    };
    for (const ChangedCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dump(GetChangedValues(c.wanted, c.found)), Dump(c.expected));
    }
}

TEST(KYVValue, ListCopiesAreDeep)
{
    TdKYVValues original{{kId100, "5"}};
    TdKYVValues copy = original;
    copy[0].Value = "6";
    EXPECT_EQ(original[0].Value, "5");
}


TEST(KYVValue, SplitReadAllDropsMarkersAndJudgesCompleteness)
{
    // Identifier 0x0FFF marks the regular end, and a default value, with 0xFFFF, marks a time-out.
    // Completeness needs the end marker and a count that fits with or without it: for 2 announced,
    // two values plus the end pass, and so does one value plus the end.
    const TKYVValue end(0x0FFF, "");
    const TKYVValue timedOut;
    const struct {
        const char* what;
        TdKYVValues received;
        int announced;
        TdKYVValues values;
        bool complete;
    } cases[] = {
        {"count without the end", {{kId100, "5"}, {kId101, "x"}, end}, 2, {{kId100, "5"}, {kId101, "x"}}, true},
        {"count with the end", {{kId100, "5"}, end}, 2, {{kId100, "5"}}, true},
        {"two short", {{kId100, "5"}, end}, 3, {{kId100, "5"}}, false},
        {"more than announced", {{kId100, "5"}, {kId101, "x"}, end}, 1, {{kId100, "5"}, {kId101, "x"}}, false},
        {"time-out after all", {{kId100, "5"}, {kId101, "x"}, timedOut}, 2, {{kId100, "5"}, {kId101, "x"}}, false},
        {"time-out at once", {timedOut}, 0, {}, false},
        {"nothing announced, only the end", {end}, 0, {}, true},
        {"nothing at all", {}, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TKYVReadAll read = SplitReadAll(c.received, c.announced);
        EXPECT_EQ(Dump(read.Values), Dump(c.values));
        EXPECT_EQ(read.Complete, c.complete);
    }
}

} // namespace

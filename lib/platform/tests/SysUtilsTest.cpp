/*
 * Checks the text and number helpers, mostly with small tables of inputs and expected results. The
 * Try functions report a bad text by returning false, StrToIntDef by giving its default and
 * StrToInt by throwing.
 */
#include "Exception.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
};

TEST(SysUtils, ReadsIntegerTextsAsTheClassLibraryDoes)
{
    // Hexadecimal may use all 32 bits, so 0XFFFFFFFF wraps to -1, while decimal 2147483648 is one
    // above the maximum and fails. Leading blanks are skipped, but a trailing one makes the text
    // invalid.
    const IntCase cases[] = {
        {"0", true, 0},          {"  42", true, 42},        {"-17", true, -17},
        {"+5", true, 5},         {"$FF", true, 255},        {"0x1f", true, 31},
        {"0XFFFFFFFF", true, -1}, {"-$10", true, -16},      {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"", false, 0},
        {"12 ", false, 0},       {"1.5", false, 0},         {"$", false, 0},
        {"0x", false, 0},        {"abc", false, 0},         {"$1FFFFFFFF", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        // After a failed conversion the output is not compared, so these cases fix no value for
        // it.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef("x", 7), 7);
    EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(SysUtils, ComparesEightBitTextIgnoringAsciiCase)
{
    EXPECT_TRUE(SameText("Portova", "PORTOVA"));
    EXPECT_FALSE(SameText("a", "ab"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    // Bytes above 127 are compared as they stand, never case-folded.
    EXPECT_FALSE(SameText("\xE4", "\xC4"));
    EXPECT_TRUE(ContainsText("/usr/bin/portova", "PORTOVA"));
}

TEST(SysUtils, TrimsBlanksAndControlCharacters)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(IntToHex(0x1A, 4), "001A");
}

TEST(SysUtils, FloatTextsRoundTrip)
{
    // Values such as -0.1 and 1e-7 have no exact binary form. The exact comparison below demands
    // that FloatToStr writes enough digits to give the same double again.
    for (double v : {0.0, 1.5, -0.1, 434.0125, 1e-7}) {
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back)) << FloatToStr(v);
        EXPECT_EQ(back, v);
    }
    // Whole numbers below 1E15 are written in full, as the class library's general format does.
    const struct {
        double value;
        const char* text;
    } cases[] = {{10, "10"}, {-110, "-110"}, {1000, "1000"}, {1e14, "100000000000000"}, {0.5, "0.5"},
                 {123.25, "123.25"}, {1e15, "1E+15"}};
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text);
    double ignored = 0;
    // The decimal separator is a point, so a comma fails, and "nan" is refused although C's strtod
    // would accept it.
    EXPECT_FALSE(TryStrToFloat("1,5", ignored));
    EXPECT_FALSE(TryStrToFloat("nan", ignored));
}

} // namespace

/*
 * Checks a growable byte string that may hold zero bytes, comparing it with plain std::string
 * values. Two helpers build the input and the expected bytes from small numbers. Positions and
 * starts count from 1, ranges that reach past the end are cut short, and a start outside the
 * string yields nothing. The last tests tie the byte order of numbers and records to the value
 * read back from a string.
 */
#include "ValueString.h"

#include <gtest/gtest.h>

namespace {

// Bytes 01 02 .. count.
TValueString Counting(int count)
{
    TValueString bytes;
    for (int i = 1; i <= count; ++i)
        bytes.vAppendString(std::string(1, static_cast<char>(i)));
    return bytes;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

TEST(ValueString, ZeroByteKeptFromTextButEndsCharString)
{
    // The length 3 has to be given: built from the literal alone, the string would end at the zero
    // byte, as c_str() shows below.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(TValueString(withZero).strGetString(), withZero);
    EXPECT_EQ(TValueString(withZero).u32GetLength(), 3u);
    EXPECT_EQ(TValueString(withZero.c_str()).strGetString(), "a");

    TValueString assigned("old");
    assigned = withZero.c_str();
    EXPECT_EQ(assigned.strGetString(), "a");
    assigned = static_cast<const char*>(nullptr);
    EXPECT_EQ(assigned.u32GetLength(), 0u);
}

TEST(ValueString, AppendByLengthOrUpToZero)
{
    const unsigned char raw[] = {'x', 0, 'y', 0};
    TValueString bytes;
    bytes.vAppend(raw, 3);
    EXPECT_EQ(bytes.strGetString(), std::string("x\0y", 3));
    // Length 0 means up to the zero byte: from raw + 2 that is the single byte 'y', so the string
    // grows from 3 to 4 bytes.
    bytes.vAppend(raw + 2, 0);
    EXPECT_EQ(bytes.strGetString(), std::string("x\0yy", 4));
    // A null source adds nothing even with length 5, so the count stays at 4.
    bytes.vAppend(nullptr, 5);
    bytes.vAppendString("");
    EXPECT_EQ(bytes.u32GetLength(), 4u);
    EXPECT_EQ(TValueString(raw, 3).strGetString(), std::string("x\0y", 3));
}

TEST(ValueString, CopiesAreIndependentAndSelfOperationsSafe)
{
    TValueString original("abc");
    TValueString copy(original);
    *copy[1] = 'z';
    EXPECT_EQ(original.strGetString(), "abc");
    EXPECT_EQ(copy.strGetString(), "zbc");

    copy = original;
    EXPECT_EQ(copy.strGetString(), "abc");
    TValueString& same = copy;
    copy = same;
    EXPECT_EQ(copy.strGetString(), "abc");
    // Source and target are the same object here, so the append must take the old three bytes once
    // while its own content grows.
    copy += same;
    EXPECT_EQ(copy.strGetString(), "abcabc");
    copy += TValueString();
    EXPECT_EQ(copy.u32GetLength(), 6u);
}

TEST(ValueString, PositionsCountFromOne)
{
    TValueString bytes = Counting(3);
    EXPECT_EQ(bytes[0], nullptr);
    ASSERT_NE(bytes[1], nullptr);
    EXPECT_EQ(*bytes[1], 1);
    EXPECT_EQ(*bytes[3], 3);
    EXPECT_EQ(bytes[4], nullptr);
    const TValueString& view = bytes;
    EXPECT_EQ(*view[2], 2);
    EXPECT_EQ(view[0], nullptr);
}

TEST(ValueString, SetLengthReplacesWithZeros)
{
    TValueString bytes("abc");
    // The old content is not kept: "abc" becomes two zero bytes, not "ab".
    bytes.vSetLength(2);
    EXPECT_EQ(bytes.strGetString(), std::string(2, '\0'));
    bytes.vSetLength(0);
    EXPECT_EQ(bytes.u32GetLength(), 0u);
}

TEST(ValueString, SubStringAndDeleteOnFiveBytes)
{
    struct Case {
        uint32_t start;
        uint32_t count;
        std::string sub;      // vstrSubString
        std::string afterDel; // vDelete on a fresh copy
    };
    // From 01..05, start 4 with count 10 is cut to the two bytes left; start 6 lies just past the
    // end and changes nothing.
    const Case cases[] = {
        {2, 2, Bytes({2, 3}), Bytes({1, 4, 5})},
        {4, 10, Bytes({4, 5}), Bytes({1, 2, 3})},
        {5, 1, Bytes({5}), Bytes({1, 2, 3, 4})},
        {6, 1, "", Bytes({1, 2, 3, 4, 5})},
        {1, 0, "", Bytes({1, 2, 3, 4, 5})},
        {0, 2, "", Bytes({1, 2, 3, 4, 5})}, // position 0 does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
        TValueString bytes = Counting(5);
        EXPECT_EQ(bytes.vstrSubString(c.start, c.count).strGetString(), c.sub);
        EXPECT_EQ(bytes.u32GetLength(), 5u);
        bytes.vDelete(c.start, c.count);
        EXPECT_EQ(bytes.strGetString(), c.afterDel);
    }
}

TEST(ValueString, CutTakesBytesAndDropsExtra)
{
    struct Case {
        int length;
        uint32_t start;
        uint32_t count;
        uint32_t extra;
        std::string taken;
        std::string left;
    };
    // Extra bytes are dropped right behind the taken ones: from 01 02 03 04, start 1, count 2,
    // extra 1 takes 01 02, drops 03 and leaves 04. An extra of 9 stops at the end. With count 0 or
    // a start outside the string, extra drops nothing either.
    const Case cases[] = {
        {5, 2, 10, 1, Bytes({2, 3, 4, 5}), Bytes({1})},
        {4, 1, 2, 1, Bytes({1, 2}), Bytes({4})},
        {4, 2, 1, 0, Bytes({2}), Bytes({1, 3, 4})},
        {4, 3, 1, 9, Bytes({3}), Bytes({1, 2})},
        {4, 0, 2, 1, "", Bytes({1, 2, 3, 4})},
        {4, 5, 1, 1, "", Bytes({1, 2, 3, 4})},
        {4, 1, 0, 1, "", Bytes({1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count << " extra " << c.extra);
        TValueString bytes = Counting(c.length);
        EXPECT_EQ(bytes.vstrCut(c.start, c.count, c.extra).strGetString(), c.taken);
        EXPECT_EQ(bytes.strGetString(), c.left);
    }
}

TEST(ValueString, ValueIsBigEndianUpToFourBytes)
{
    EXPECT_EQ(Counting(4).u32GetValue(), 0x01020304u);
    // Five bytes do not fit, and the answer 0 is the same as for an empty string, so a 0 alone
    // does not tell what was held.
    EXPECT_EQ(Counting(5).u32GetValue(), 0u);
    EXPECT_EQ(TValueString().u32GetValue(), 0u);
    // Bytes count as unsigned: FF FE is 255 * 256 + 254 = 65534, with no sign carried over from
    // char.
    EXPECT_EQ(TValueString(std::string("\xFF\xFE")).u32GetValue(), 0xFFFEu);
    EXPECT_EQ(TValueString(std::string(4, '\xFF')).u32GetValue(), 0xFFFFFFFFu);
}

TEST(ValueString, RecordsAndNumbersAreBigEndian)
{
    EXPECT_EQ(v8_data().strGetString(), Bytes({0}));
    EXPECT_EQ(v8_data(0xAB).strGetString(), Bytes({0xAB}));
    EXPECT_EQ(v16_data().strGetString(), Bytes({0, 0}));
    EXPECT_EQ(v16_data(0x1234).strGetString(), Bytes({0x12, 0x34}));

    v32_data word;
    EXPECT_EQ(TValueString(word).strGetString(), Bytes({0, 0, 0, 0}));
    word.High = v16_data(0x0102);
    word.Low = v16_data(0x0304);
    EXPECT_EQ(TValueString(word).u32GetValue(), 0x01020304u);

    EXPECT_EQ(TValueString(v16_data(0xBEEF)).strGetString(), Bytes({0xBE, 0xEF}));
    EXPECT_EQ(TValueString(static_cast<uint8_t>(7)).strGetString(), Bytes({7}));
    EXPECT_EQ(TValueString(static_cast<uint16_t>(0x0A0B)).strGetString(), Bytes({0x0A, 0x0B}));
    EXPECT_EQ(TValueString(static_cast<uint32_t>(0xA1B2C3D4)).u32GetValue(), 0xA1B2C3D4u);
}

} // namespace

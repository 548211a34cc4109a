// The Filter page as texts: shown values, the all-or-nothing reading with its ranges, the
// attribute bits a store keeps, and the lines of the field blocks.
#include "Exception.h"
#include "FilterPage.h"

#include <gtest/gtest.h>

namespace {

// Holds a third end character, 0x7F, beyond its count of 2, so tests can tell stored bytes from
// counted ones. No attributes are set here, so the action bits are those of a new filter.
TKYVFilter SampleFilter()
{
    TKYVFilter filter;
    filter.SetName("Sample");
    filter.SetId(7);
    filter.SetMaxLen(300);
    filter.SetOffset(-16);
    filter.SetSendTo(0xFFFF);
    filter.SetDiscard(200);
    filter.SetDiscardFromStart(3);
    filter.Extension[1] = 0x80;
    filter.SetEndCharCount(2);
    filter.SetEndChar(0, 0x0D);
    filter.SetEndChar(1, 0x0A);
    filter.SetEndChar(2, 0x7F);
    return filter;
}

// The default page texts are valid, so a refusal comes from the one field a case changes.
// "accepted" matches no expected message, which makes a missing refusal fail the comparison.
std::string MessageOf(const TFilterPageTexts& texts)
{
    try {
        ReadFilterPage(texts, TFilterPageFrame{}, TKYVFilter());
    } catch (const Exception& error) {
        return error.Message;
    }
    return "accepted";
}

TEST(FilterPage, ShowsTheFilterAsThePageWritesIt)
{
    const TFilterPageTexts texts = FilterPageTexts(SampleFilter());
    EXPECT_EQ(texts.MaxLen, "300");
    EXPECT_EQ(texts.LengthOffset, "-16");
    EXPECT_EQ(texts.SendTo, "-1");
    EXPECT_EQ(texts.Discard, "200");
    // The count of 2 hides 0x7F here; asking EndCharsText for 3 below shows it.
    EXPECT_EQ(texts.EndChars, "\\0D\\0A");
    EXPECT_EQ(texts.Extension, "\\80\\00\\00\\00\\00\\00\\00\\00\\00");
    EXPECT_EQ(EndCharsText(SampleFilter(), 3), "\\0D\\0A\\7F");
    // A new filter has the TX and FastTX bits set, and the places follow kFilterActionBits.
    EXPECT_EQ(texts.Actions, (std::array<bool, 6>{false, true, false, true, false, false}));
}

// Shows a filter, reads the texts back with the same filter as base, and compares the raw header
// and extension bytes, so a header field lost on the way is noticed without an assertion of its
// own.
TEST(FilterPage, ReadsBackWhatItShows)
{
    TKYVFilter original = SampleFilter();
    // A store writes extension on for the non-zero extension bytes and only the counted end
    // characters.
    original.SetAttribute(kExtensionOnBit, 1);
    original.SetEndChar(2, 0);
    TFilterPageFrame frame;
    frame.FrameLength = original.FrameLength;
    const TKYVFilter read = ReadFilterPage(FilterPageTexts(original), frame, original);
    EXPECT_EQ(read.Header, original.Header);
    EXPECT_EQ(read.Extension, original.Extension);
    EXPECT_EQ(read.GetOffset(), -16);
    EXPECT_EQ(read.Header[6], 0xF0);
    EXPECT_EQ(read.GetMaxLen(), 300);
    EXPECT_EQ(read.GetName(), "Sample");
}

TEST(FilterPage, RefusesNumbersOutsideTheirFieldNamingTheField)
{
    struct Case {
        std::string TFilterPageTexts::*field;
        std::string text;
        std::string expected;
    };
    // Apart from 70000, the out-of-range numbers lie one step past a limit. Some expected texts
    // stop early because just the start of the message is compared. In the last row the bad digits
    // are the second pair, read from place 4.
    const Case cases[] = {
        {&TFilterPageTexts::Id, "4294967296", "Filter ID: 4294967296 is outside -2147483648 to 4294967295"},
        {&TFilterPageTexts::Id, "-2147483649", "Filter ID: -2147483649 is outside"},
        {&TFilterPageTexts::Id, "twelve", "Filter ID: 'twelve' is not a valid integer value"},
        {&TFilterPageTexts::MaxLen, "65536", "Max Length: 65536 is outside -32768 to 65535"},
        {&TFilterPageTexts::MaxLen, "-32769", "Max Length: -32769 is outside"},
        {&TFilterPageTexts::SendTo, "70000", "Send to address: 70000 is outside"},
        {&TFilterPageTexts::LengthOffset, "256", "Length Offset: 256 is outside -128 to 255"},
        {&TFilterPageTexts::LengthOffset, "-129", "Length Offset: -129 is outside"},
        {&TFilterPageTexts::Discard, "-1", "Discard N/100: -1 is outside 0 to 255"},
        {&TFilterPageTexts::DiscardFromStart, "256", "Discard from start: 256 is outside 0 to 255"},
        {&TFilterPageTexts::EndCharCount, "5", "Endchar count: 5 is outside 0 to 4"},
        {&TFilterPageTexts::EndCharCount, "", "Endchar count: '' is not a valid integer value"},
        {&TFilterPageTexts::Extension, "\\00\\zz", "Filter Extension Reserved Bytes: Exception Error => Invalid HexString 'ZZ'"},
    };
    for (const Case& each : cases) {
        TFilterPageTexts texts;
        texts.*each.field = each.text;
        // rfind with position 0 can match at the start alone, so it works as a starts-with test.
        EXPECT_EQ(MessageOf(texts).rfind(each.expected, 0), 0u) << each.text << " gave " << MessageOf(texts);
    }
}

TEST(FilterPage, TakesTheEdgesOfEachRange)
{
    TFilterPageTexts texts;
    texts.Id = "4294967295";
    texts.MaxLen = "-32768";
    texts.SendTo = "65535";
    texts.LengthOffset = "255";
    texts.Discard = "255";
    texts.DiscardFromStart = "0";
    texts.EndCharCount = "4";
    const TKYVFilter read = ReadFilterPage(texts, TFilterPageFrame{}, TKYVFilter());
    // 4294967295 is 0xFFFFFFFF, which reads as -1 in int32_t; likewise 255 becomes the offset -1
    // and -32768 the word 0x8000.
    EXPECT_EQ(read.GetId(), -1);
    EXPECT_EQ(read.GetMaxLen(), 0x8000);
    EXPECT_EQ(read.GetSendTo(), 0xFFFF);
    EXPECT_EQ(read.GetOffset(), -1);
    EXPECT_EQ(read.GetDiscard(), 255);
    texts.Id = "-2147483648";
    texts.LengthOffset = "-128";
    const TKYVFilter low = ReadFilterPage(texts, TFilterPageFrame{}, TKYVFilter());
    EXPECT_EQ(low.GetId(), INT32_MIN);
    EXPECT_EQ(low.GetOffset(), -128);
}

TEST(FilterPage, EndCharactersBeyondTheTextAreZero)
{
    TFilterPageTexts texts;
    texts.EndCharCount = "3";
    // Decodes to two bytes, 0x0D and 'A', one fewer than the count of 3.
    texts.EndChars = "\\0DA";
    TKYVFilter base;
    // Base's 0x55 sits in the place the text leaves out and must not survive the read.
    base.SetEndChar(2, 0x55);
    const TKYVFilter read = ReadFilterPage(texts, TFilterPageFrame{}, base);
    EXPECT_EQ(read.GetEndCharCount(), 3);
    EXPECT_EQ(read.GetEndChars(0), 0x0D);
    EXPECT_EQ(read.GetEndChars(1), 'A');
    EXPECT_EQ(read.GetEndChars(2), 0);
}

TEST(FilterPage, ExtensionPairsStandAtTheirPlaces)
{
    TFilterPageTexts texts;
    // Pairs are read from places 1, 4 and 7; the fourth would start at 10, past the nine
    // characters.
    texts.Extension = "\\01\\FFx7e"; // the separators are not looked at; a short text leaves 0
    const TKYVFilter read = ReadFilterPage(texts, TFilterPageFrame{}, TKYVFilter());
    EXPECT_EQ(read.Extension[1], 0x01);
    EXPECT_EQ(read.Extension[2], 0xFF);
    EXPECT_EQ(read.Extension[3], 0x7E);
    EXPECT_EQ(read.Extension[4], 0x00);
}

// Each row gives base bits, ticked boxes and a discard count. The first goes from 0x10C1 to 0x10C3
// as RX is added; the second turns 0x0124 into 0x0210, since TX, FastTX and SendTo are unticked
// while FastRX and Continue are ticked.
TEST(FilterPage, StoreSetsOnlyTheBoxBitsAndExtensionOn)
{
    struct Case {
        uint16_t baseBits;
        std::array<bool, 6> boxes;
        std::string discardFromStart;
        uint16_t expected;
    };
    const Case cases[] = {
        // filter on, offset on, max length on and an unnamed bit keep their values
        {0x0001 | 0x0040 | 0x0080 | 0x1000, {true, false, false, false, false, false}, "0", 0x0001 | 0x0040 | 0x0080 | 0x1000 | 0x0002},
        // the boxes' bits come from the page, also when the base had them
        {0x0004 | 0x0020 | 0x0100, {false, false, true, false, false, true}, "0", 0x0010 | 0x0200},
        // extension on follows the extension bytes both ways
        {0x8000, {}, "0", 0x0000},
        {0x0000, {}, "9", 0x8000},
    };
    for (const Case& each : cases) {
        TKYVFilter base;
        base.ClearAttributes();
        // Writes each bit explicitly after the clear, so bits a new filter starts with cannot slip
        // into the base.
        for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1))
            base.SetAttribute(bit, (each.baseBits & bit) ? 1 : 0);
        TFilterPageTexts texts;
        texts.Actions = each.boxes;
        texts.DiscardFromStart = each.discardFromStart;
        const TKYVFilter read = ReadFilterPage(texts, TFilterPageFrame{}, base);
        // The attribute word lies in the first two header bytes, high byte first.
        const uint16_t word = static_cast<uint16_t>(read.Header[0] << 8 | read.Header[1]);
        EXPECT_EQ(word, each.expected) << std::hex << each.baseBits;
    }
}

TEST(FilterPage, LinesAndFrameLengthComeFromTheFrame)
{
    TFilterPageFrame frame;
    // The address line is given first but the start line is read back first, so the filter's order
    // is not the order of adding.
    frame.Lines = {FieldBlockLine("Addr2", true, 9, "Addr2"), FieldBlockLine("Start1", true, 0, "Start1:7E")};
    frame.FrameLength = 30;
    const TKYVFilter read = ReadFilterPage(TFilterPageTexts{}, frame, TKYVFilter());
    ASSERT_EQ(read.GetLineCount(), 2);
    EXPECT_EQ(read.GetLine(0).GetTypeName(), "start");
    EXPECT_EQ(read.GetLine(1).GetPosition(), 9);
    EXPECT_EQ(read.FrameLength, 30);
}

TEST(FieldBlocks, GiveTheirLines)
{
    const TKYVFilterLine range = FieldBlockLine("Start1", true, 4, "Start1:3a-4F");
    EXPECT_EQ(range.GetPosition(), 4);
    EXPECT_EQ(range.GetTypeIndex(), 0);
    EXPECT_EQ(range.GetValueCount(), 2);
    EXPECT_EQ(range.GetValue1(), 0x3A);
    EXPECT_EQ(range.GetValue2(), 0x4F);
    const TKYVFilterLine one = FieldBlockLine("Start3", true, 2, "Start3:7E");
    EXPECT_EQ(one.GetValueCount(), 1);
    EXPECT_EQ(one.GetValue1(), 0x7E);
    // The type comes from "Length2" and not from the caption "Len2", as captions are read for
    // start blocks alone.
    const TKYVFilterLine length = FieldBlockLine("Length2", true, 12, "Len2");
    EXPECT_EQ(length.GetTypeIndex(), 9);
    EXPECT_EQ(length.GetValueCount(), 0);
    // An unused block gives an untouched line: neither position 5 nor the type is stored.
    EXPECT_EQ(FieldBlockLine("Addr1", false, 5, "Addr1").Bytes, TKYVFilterLine().Bytes);
    try {
        FieldBlockLine("Start2", true, 1, "Start2:zz");
        FAIL() << "a value that is no hex was taken";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Exception Error => Invalid HexString 'ZZ' => [TiraxBase::StringHexToInt]");
    }
}

TEST(FieldBlocks, CaptionsAndAnswers)
{
    TKYVFilterLine line;
    line.SetTypeFromText("Start3");
    line.SetValueCount(1);
    line.SetValue1(0x7E);
    EXPECT_EQ(StartBlockCaption(line), "Start3:7E");
    // Value 1 is kept from above, so the same line now shows as a range. The caption does not put
    // the ends in order: 7E comes before 0F.
    line.SetValueCount(2);
    line.SetValue2(0x0F);
    EXPECT_EQ(StartBlockCaption(line), "Start3:7E-0F");
    for (const char* good : {"3A", "00-FF", "zz"})
        EXPECT_TRUE(IsStartValueText(good)) << good;
    for (const char* bad : {"", "3", "3A4", "00+FF", "00-FF0"})
        EXPECT_FALSE(IsStartValueText(bad)) << bad;
}

TEST(FilterFileNames, EndInLowerCaseXml)
{
    // The rows cover no dot, another ending, upper case, a name left as it is, and two dots, where
    // just the last part is replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc.xml"}, {"abc.txt", "abc.xml"}, {"abc.XML", "abc.xml"}, {"abc.xml", "abc.xml"}, {"a.b.c", "a.b.xml"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FilterFileNameWithXml(name), expected) << name;
}

} // namespace

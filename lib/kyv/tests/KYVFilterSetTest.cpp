/*
 * Checks how a filter set is written as XML text, read back, copied and used to format values.
 * Small helpers build filters whose fields depend on an id, so a swapped, lost or stale filter
 * shows up in a comparison. Round trips go from GetText through SetFromText into a second set,
 * while ReadSet hands parsed XML straight to ReadXML so that malformed content can be tried.
 * Filters pass into the set by unique_ptr, and the tests go on using the raw pointers that
 * AddFilter returns.
 */
#include "KYVFilterSet.h"

#include "Exception.h"
#include "support/FilterChecks.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TKYVFilterLine AddressLine(uint8_t position, int number)
{
    TKYVFilterLine line;
    line.SetPosition(position);
    line.SetType("addr", number);
    return line;
}

// A filter with `addressLines` address lines, told apart by its Id and name.
std::unique_ptr<TKYVFilter> MakeFilter(int32_t id, int addressLines)
{
    // Name, maximum length and the last extension byte all follow from the id. Id 3 gives a length
    // of 103 and a byte of 3, while id -4 gives 96 and wraps to 252.
    auto filter = std::make_unique<TKYVFilter>();
    filter->SetId(id);
    filter->SetName("filter " + std::to_string(id));
    filter->SetMaxLen(static_cast<uint16_t>(100 + id));
    filter->Extension[9] = static_cast<uint8_t>(id);
    // Positions and address numbers both start at 1. Keep addressLines at 4 or less: SetType turns
    // "addr" 5 into a start line, which would not count as an address line.
    for (int i = 0; i < addressLines; ++i)
        filter->AddLine(AddressLine(static_cast<uint8_t>(i + 1), i + 1));
    return filter;
}

// Assign does not copy frame lengths; the text form carries them.
void ExpectSameFilters(const TKYVFilterSet& actual, const TKYVFilterSet& expected)
{
    ExpectSameSet(actual, expected, TFrameLengths::Ignored);
}

// The document dies when this returns, so the set must not keep nodes from it. The assertion
// leaves only this helper, and the calling test runs on after a parse failure.
void ReadSet(TKYVFilterSet& set, const std::string& xml)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
    set.ReadXML(document.first_child());
}

TEST(KYVFilterSet, NewSetText)
{
    const TKYVFilterSet set;
    EXPECT_EQ(set.GetText(), "\r\n<PacketFilterSet name=\"Protocol\" format=\"byte\" entry=\"decimal\">\r\n\r\n</PacketFilterSet>\r\n");
    EXPECT_EQ(set.GetFilterCount(), 0);
    EXPECT_EQ(set.GetAddressLineCount(), 0);
    EXPECT_TRUE(set.HasEqualAddressLengths());
}

TEST(KYVFilterSet, TextHoldsEachFilterFollowedByALineEnd)
{
    TKYVFilterSet set;
    set.Name = "A \"quoted\" & <odd> name";
    set.EntryKind = 1;
    set.DisplayFormat = 2;
    const TKYVFilter* first = set.AddFilter(MakeFilter(1, 0));
    // The pointer in first is still used after this second add, so adding must not move filters
    // already in the set.
    const TKYVFilter* second = set.AddFilter(MakeFilter(2, 1));
    EXPECT_EQ(set.GetText(), "\r\n<PacketFilterSet name=\"A &quot;quoted&quot; &amp; &lt;odd&gt; name\" format=\"asciihex\" entry=\"text\">\r\n" +
                                 first->GetXML() + "\r\n" + second->GetXML() + "\r\n\r\n</PacketFilterSet>\r\n");
}

// The two attributes cross over: "format" is written from EntryKind and "entry" from
// DisplayFormat. A kind without a word of its own is written as "byte" or "decimal", while its
// display name is empty.
TEST(KYVFilterSet, KindWords)
{
    const struct {
        uint8_t kind;
        const char* formatWord; // XML attribute "format"
        const char* entryName;
        const char* entryWord; // XML attribute "entry"
        const char* formatName;
    } cases[] = {
        {0, "byte", "Byte format", "decimal", "Decimal"},
        {1, "asciihex", "ASCII hexadecimal", "hexadecimal", "Hexadecimal"},
        {2, "byte", "", "text", "Text"},
        {3, "byte", "", "decimal", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TKYVFilterSet set;
        set.EntryKind = c.kind;
        set.DisplayFormat = c.kind;
        EXPECT_EQ(set.GetEntryName(), c.entryName);
        EXPECT_EQ(set.GetFormatName(), c.formatName);
        EXPECT_NE(set.GetText().find(std::string("format=\"") + c.formatWord + "\" entry=\"" + c.entryWord + "\""), std::string::npos);
    }
}

TEST(KYVFilterSet, SetFromTextGivesBackTheSetWritten)
{
    TKYVFilterSet set;
    set.Name = "Pelko & co";
    set.EntryKind = 1;
    set.DisplayFormat = 2;
    set.AddFilter(MakeFilter(3, 2));
    // A negative id and a filter without lines have to survive the text form too.
    set.AddFilter(MakeFilter(-4, 0));
    TKYVFilterSet copy;
    copy.AddFilter(MakeFilter(99, 1)); // replaced
    copy.SetFromText(set.GetText());
    ExpectSameFilters(copy, set);

    // A text without a set changes nothing; an XML error reaches the caller.
    copy.SetFromText("<Other/>");
    ExpectSameFilters(copy, set);
    // The text breaks off inside the tag, so parsing fails before the set is touched and its old
    // filters remain.
    EXPECT_THROW(copy.SetFromText("<PacketFilterSet name='x'"), Exception);
    ExpectSameFilters(copy, set);
}

TEST(KYVFilterSet, ReadingComparesWordsExactly)
{
    const struct {
        const char* attributes;
        uint8_t entryKind;
        uint8_t displayFormat;
    } cases[] = {
        {"format='asciihex' entry='hexadecimal'", 1, 1},
        {"format='ASCIIHEX' entry='Text'", 0, 0},
        {"format='byte' entry='text'", 0, 2},
        {"format='' entry='other'", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        TKYVFilterSet set;
        // Starting from 7 shows that an unknown or wrongly cased word resets the kind to 0 instead
        // of leaving the old value.
        set.EntryKind = 7;
        set.DisplayFormat = 7;
        ReadSet(set, std::string("<PacketFilterSet name='n' ") + c.attributes + "><PacketFilter/><Other/><PacketFilter/></PacketFilterSet>");
        EXPECT_EQ(set.EntryKind, c.entryKind);
        EXPECT_EQ(set.DisplayFormat, c.displayFormat);
        EXPECT_EQ(set.GetFilterCount(), 2);
    }
}

TEST(KYVFilterSet, MissingAttributeOrBadFilterRaises)
{
    for (const char* xml : {"<PacketFilterSet format='byte' entry='text'/>", "<PacketFilterSet name='n' entry='text'/>",
                            "<PacketFilterSet name='n' format='byte'/>"}) {
        SCOPED_TRACE(xml);
        TKYVFilterSet set;
        EXPECT_THROW(ReadSet(set, xml), EConvertError);
    }
    TKYVFilterSet set;
    // The second filter is added before its Id is parsed, so the count of 2 includes the one that
    // failed. The third is never reached.
    EXPECT_THROW(ReadSet(set, "<PacketFilterSet name='n' format='byte' entry='text'><PacketFilter/><PacketFilter><Id>x</Id></PacketFilter>"
                              "<PacketFilter/></PacketFilterSet>"),
                 EConvertError);
    EXPECT_EQ(set.GetFilterCount(), 2); // the filters read so far stay
}

TEST(KYVFilterSet, AssignMakesAnIndependentCopy)
{
    auto source = std::make_unique<TKYVFilterSet>();
    source->Name = "Source";
    source->EntryKind = 1;
    source->DisplayFormat = 1;
    for (int id = 1; id <= 3; ++id)
        source->AddFilter(MakeFilter(id * 10, id))->FrameLength = 40;
    TKYVFilterSet copy;
    copy.AddFilter(MakeFilter(5, 0));
    copy.Assign(source.get());
    ExpectSameFilters(copy, *source);
    EXPECT_EQ(copy.GetFilter(0)->FrameLength, 11); // frame lengths are not copied
    // This second copy serves as the reference once the source is destroyed. If copies shared
    // filters with the source, the later comparisons would touch freed memory.
    TKYVFilterSet expected;
    expected.Assign(source.get());
    source.reset();
    ExpectSameFilters(copy, expected);

    copy.Assign(nullptr);
    // Neither a null source nor the set itself may empty the set. Clearing before copying would
    // lose the filters on self-assignment.
    copy.Assign(&copy);
    ExpectSameFilters(copy, expected);
}

TEST(KYVFilterSet, FiltersAreOwnedAndRemovedOnlyWhenPresent)
{
    TKYVFilterSet set;
    TKYVFilter* first = set.AddFilter(MakeFilter(1, 0));
    set.AddFilter(MakeFilter(2, 0));
    const TKYVFilter stranger;
    // Removal goes by address. The stranger lives on the stack, so the set must neither count it
    // nor delete it.
    set.RemoveFilter(&stranger);
    EXPECT_EQ(set.GetFilterCount(), 2);
    set.RemoveFilter(first);
    ASSERT_EQ(set.GetFilterCount(), 1);
    EXPECT_EQ(set.GetFilter(0)->GetId(), 2);
    EXPECT_EQ(set.GetFilter(1), nullptr);
    EXPECT_EQ(set.GetFilter(-1), nullptr);
    EXPECT_EQ(set.AddFilter(nullptr), nullptr);
    set.Clear();
    EXPECT_EQ(set.GetFilterCount(), 0);
}

TEST(KYVFilterSet, AddressLineCounts)
{
    TKYVFilterSet set;
    set.AddFilter(MakeFilter(1, 0));
    set.AddFilter(MakeFilter(2, 2));
    set.AddFilter(MakeFilter(3, 3));
    // With 0, 2 and 3 address lines the answer is 2, which is neither the first filter's count,
    // nor the largest, nor the sum.
    EXPECT_EQ(set.GetAddressLineCount(), 2);
    EXPECT_FALSE(set.HasEqualAddressLengths());
    TKYVFilterSet equal;
    equal.AddFilter(MakeFilter(1, 2));
    equal.AddFilter(MakeFilter(2, 2));
    EXPECT_TRUE(equal.HasEqualAddressLengths());
}

// Entry kind 1 first reads the value's bytes as hexadecimal digits: 0x3041 is the text "0A", which
// becomes 10. The result is then shown as decimal (0), hexadecimal (1) or text (2), and 3 stands
// for DisplayFormat. Hexadecimal is padded to one digit per address line but never cut, so 0x3041
// with one line stays "3041".
TEST(KYVFilterSet, FormatValue)
{
    const struct {
        const char* what;
        uint8_t entryKind;
        uint8_t displayFormat;
        int addressLines;
        uint32_t value;
        int format;
        std::string expected;
    } cases[] = {
        {"ASCII hex digits as decimal", 1, 0, 0, 0x3041, 0, "10"},
        {"ASCII hex, blanks trimmed", 1, 0, 0, 0x20314620, 0, "31"},
        {"ASCII hex that is none keeps the value", 1, 0, 0, 0x3047, 0, "12359"},
        {"bytes as hexadecimal", 0, 0, 1, 0x3041, 1, "3041"},
        {"hexadecimal padded to the address lines", 0, 0, 4, 0xAB, 1, "00AB"},
        {"hexadecimal without address lines", 0, 0, 0, 0xAB, 1, "AB"},
        {"unknown format is hexadecimal", 0, 0, 0, 0xAB, 7, "AB"},
        {"bytes as text", 0, 0, 0, 0x3041, 2, "0A"},
        {"text of 0 is empty", 0, 0, 0, 0, 2, ""},
        {"text keeps inner zero bytes", 0, 0, 0, 0x410042, 2, std::string("A\0B", 3)},
        {"decimal is unsigned", 0, 0, 0, 0xFFFFFFFF, 0, "4294967295"},
        {"format 3 is the set's own", 0, 1, 2, 10, 3, "0A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKYVFilterSet set;
        set.EntryKind = c.entryKind;
        set.DisplayFormat = c.displayFormat;
        set.AddFilter(MakeFilter(1, c.addressLines));
        EXPECT_EQ(set.FormatValue(c.value, c.format), c.expected);
    }
}

} // namespace

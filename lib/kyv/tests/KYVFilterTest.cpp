/*
 * Pins down the byte layout of a filter and its XML form, each checked against constants worked
 * out by hand. XML is parsed by pugixml and passed to ReadXML, which fills the fixed-size Header,
 * Lines and Extension arrays; the getters and GetXML are then compared with those bytes. Other
 * tests set fields directly and look at the resulting bytes, so reader, writer and setters have to
 * agree on one layout. The rest covers limits: ten lines, four end characters, index ranges and
 * elements that cannot be converted.
 */
#include "KYVFilter.h"

#include "Exception.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lines joined with CR LF after each, as the writer ends them.
std::string CrLfLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A separate void function is needed because the fatal assertion can only be used where nothing is
// returned. Exceptions from ReadXML pass through to the caller, which the error tests rely on.
void ReadFilter(TKYVFilter& filter, const std::string& xml)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
    filter.ReadXML(document.first_child());
}

TKYVFilter FilterFrom(const std::string& xml)
{
    TKYVFilter filter;
    ReadFilter(filter, xml);
    return filter;
}

// Turns arrays of different sizes into one vector type, so an image can be compared with the
// expected bytes whatever its length. A wrong array size then fails the comparison as well.
template <size_t N>
Bytes Image(const std::array<uint8_t, N>& image)
{
    return Bytes(image.begin(), image.end());
}

// Has no attributes element on purpose, to show that reading a header then leaves the attribute
// bits at zero.
const char* const kHeaderOnly =
    "<Header><max_len>0</max_len><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>";

// A filter with every field set; its byte images below are worked out by hand.
const char* const kFullFilter = R"(<PacketFilter>
    <Name>Pelko &amp; &lt;more&gt;</Name>
    <Id>-7</Id>
    <Metadata><frame_length>24</frame_length></Metadata>
    <Header>
        <attributes><extension_on/><rx/><maxlen_on/><filter_on/><offset_on/></attributes>
        <max_len>291</max_len>
        <send_to>48879</send_to>
        <offset>-3</offset>
        <discard>200</discard>
        <end_char>13</end_char>
        <end_char>-1</end_char>
    </Header>
    <Extension>
        <discard_from_start>7</discard_from_start>
        <reserved>-128</reserved>
        <reserved>0</reserved><reserved>0</reserved><reserved>0</reserved><reserved>0</reserved>
        <reserved>0</reserved><reserved>0</reserved><reserved>0</reserved>
        <reserved>127</reserved>
    </Extension>
    <Line type="length" type_num="1"><position>9</position></Line>
    <Line type="addr" type_num="2"><position>5</position><value>16</value><value>32</value></Line>
    <Line type="start" type_num="1"><position>0</position><value>2</value></Line>
</PacketFilter>)";

// Fourteen bytes: attributes 0x80C3, max_len 291 as 0x0123, send_to 48879 as 0xBEEF, offset -3 as
// 0xFD and discard 200 as 0xC8. Then come the line count 3, the end character count 2 and four end
// character slots, of which 13 and -1 fill two as 0x0D and 0xFF.
const Bytes kFullHeader = {0x80, 0xC3, 0x01, 0x23, 0xBE, 0xEF, 0xFD, 0xC8, 0x03, 0x02, 0x0D, 0xFF, 0x00, 0x00};
// Ten slots of four bytes: position, type and count, first value, second value. The second byte
// holds the number of values in its top two bits and the type index below them, so two values of
// type index 5 give 0x80 + 5 = 0x85. The slots are sorted by position although the XML lists 9, 5,
// 0, and unused slots stay zero.
const Bytes kFullLines = {
    0x00, 0x40, 0x02, 0x00, // start 1 at 0, one value 2
    0x05, 0x85, 0x10, 0x20, // addr 2 at 5, range 16..32
    0x09, 0x08, 0x00, 0x00, // length 1 at 9, no value
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// One byte for discard_from_start, then nine reserved bytes, which the XML gives as signed
// numbers: -128 is stored as 0x80 and 127 as 0x7F.
const Bytes kFullExtension = {0x07, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F};

// Differs from the input in order only: attributes follow their bits from low to high, and lines
// follow their positions. End characters and reserved bytes come out signed, so 0xFF is written as
// -1.
const std::string kFullFilterXml = CrLfLines({
    "<PacketFilter>",
    "\t<Name>Pelko &amp; &lt;more&gt;</Name>",
    "\t<Id>-7</Id>",
    "\t<Metadata>",
    "\t\t<frame_length>24</frame_length>",
    "\t</Metadata>",
    "\t<Header>",
    "\t\t<attributes>",
    "\t\t\t<filter_on />",
    "\t\t\t<rx />",
    "\t\t\t<offset_on />",
    "\t\t\t<maxlen_on />",
    "\t\t\t<extension_on />",
    "\t\t</attributes>",
    "\t\t<max_len>291</max_len>",
    "\t\t<send_to>48879</send_to>",
    "\t\t<offset>-3</offset>",
    "\t\t<discard>200</discard>",
    "\t\t<end_char>13</end_char>",
    "\t\t<end_char>-1</end_char>",
    "\t</Header>",
    "\t<Extension>",
    "\t\t<discard_from_start>7</discard_from_start>",
    "\t\t<reserved>-128</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>0</reserved>",
    "\t\t<reserved>127</reserved>",
    "\t</Extension>",
    "\t<Line type=\"start\" type_num=\"1\">",
    "\t\t<position>0</position>",
    "\t\t<value>2</value>",
    "\t</Line>",
    "\t<Line type=\"addr\" type_num=\"2\">",
    "\t\t<position>5</position>",
    "\t\t<value>16</value>",
    "\t\t<value>32</value>",
    "\t</Line>",
    "\t<Line type=\"length\" type_num=\"1\">",
    "\t\t<position>9</position>",
    "\t</Line>",
    "</PacketFilter>",
});

TEST(KYVFilter, ReadsTheByteImagesOfAFullFilter)
{
    const TKYVFilter filter = FilterFrom(kFullFilter);
    EXPECT_EQ(Image(filter.Header), kFullHeader);
    EXPECT_EQ(Image(filter.Lines), kFullLines);
    EXPECT_EQ(Image(filter.Extension), kFullExtension);
    EXPECT_EQ(filter.GetName(), "Pelko & <more>");
    EXPECT_EQ(filter.GetId(), -7);
    EXPECT_EQ(filter.FrameLength, 24);
    EXPECT_EQ(filter.GetAttribute(0x80), true);
    EXPECT_EQ(filter.GetAttribute(0x4), false);
    EXPECT_EQ(filter.GetMaxLen(), 291);
    EXPECT_EQ(filter.GetSendTo(), 48879);
    EXPECT_EQ(filter.GetOffset(), -3);
    // The getter returns the raw byte 0xFF, although the XML form of the same end character is -1.
    EXPECT_EQ(filter.GetEndChars(1), 0xFF);
    EXPECT_EQ(filter.GetAddressLineCount(), 1);
}

TEST(KYVFilter, WritesAndReadsBackTheSameFilter)
{
    const TKYVFilter filter = FilterFrom(kFullFilter);
    EXPECT_EQ(filter.GetXML(), kFullFilterXml);
    // The second pass reads the writer's own output and compares it with the hand-made images, not
    // just with the first filter, so an error made in both directions would still be noticed.
    const TKYVFilter again = FilterFrom(filter.GetXML());
    EXPECT_EQ(Image(again.Header), kFullHeader);
    EXPECT_EQ(Image(again.Lines), kFullLines);
    EXPECT_EQ(Image(again.Extension), kFullExtension);
    EXPECT_EQ(again.GetName(), filter.GetName());
    EXPECT_EQ(again.GetId(), filter.GetId());
    EXPECT_EQ(again.FrameLength, filter.FrameLength);
}

TEST(KYVFilter, NewFilter)
{
    const TKYVFilter filter;
    // A new filter is not blank: the attribute value 0x0025 stands for the filter_on, tx and
    // fast_tx elements expected below.
    EXPECT_EQ(Image(filter.Header), (Bytes{0x00, 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Image(filter.Lines), Bytes(40, 0));
    EXPECT_EQ(Image(filter.Extension), Bytes(10, 0));
    EXPECT_EQ(filter.GetXML(), CrLfLines({
                                   "<PacketFilter>",
                                   "\t<Name>Empty filter 1</Name>",
                                   "\t<Id>1</Id>",
                                   "\t<Metadata>",
                                   "\t\t<frame_length>11</frame_length>",
                                   "\t</Metadata>",
                                   "\t<Header>",
                                   "\t\t<attributes>",
                                   "\t\t\t<filter_on />",
                                   "\t\t\t<tx />",
                                   "\t\t\t<fast_tx />",
                                   "\t\t</attributes>",
                                   "\t\t<max_len>0</max_len>",
                                   "\t\t<send_to>0</send_to>",
                                   "\t\t<offset>0</offset>",
                                   "\t\t<discard>0</discard>",
                                   "\t</Header>",
                                   "\t<Extension>",
                                   "\t\t<discard_from_start>0</discard_from_start>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t\t<reserved>0</reserved>",
                                   "\t</Extension>",
                                   "</PacketFilter>",
                               }));
}

TEST(KYVFilter, ClearAndCopyBinary)
{
    TKYVFilter filter = FilterFrom(kFullFilter);
    // Clearing goes further than the state of a new filter, as the default attribute bits are
    // zeroed too. The frame length stays, and the name is built again from the Id.
    filter.Clear();
    EXPECT_EQ(filter.GetId(), 1); // -7 is not a usable Id
    EXPECT_EQ(filter.GetName(), "Empty filter 1");
    EXPECT_EQ(filter.FrameLength, 24);
    EXPECT_EQ(Image(filter.Header), Bytes(14, 0));

    TKYVFilter copy;
    copy.SetId(9);
    copy.SetName("mine");
    copy.FrameLength = 30;
    // Only the three byte arrays come from the source. The Id 9 and frame length 30 of the target
    // are kept, and the source's -7 and 24 are not taken over.
    copy.CopyBinary(FilterFrom(kFullFilter));
    EXPECT_EQ(Image(copy.Header), kFullHeader);
    EXPECT_EQ(Image(copy.Lines), kFullLines);
    EXPECT_EQ(Image(copy.Extension), kFullExtension);
    EXPECT_EQ(copy.GetName(), "Empty filter 9"); // CopyBinary clears first
    EXPECT_EQ(copy.GetId(), 9);
    EXPECT_EQ(copy.FrameLength, 30);
}

TEST(KYVFilter, HeaderFieldsAreBigEndian)
{
    TKYVFilter filter;
    // Removes the default bits 0x0025, which would otherwise show up in the second byte of the
    // expected header.
    filter.ClearAttributes();
    filter.SetMaxLen(0x1234);
    filter.SetSendTo(0xABCD);
    filter.SetAttribute(0x8000, 1);
    filter.SetAttribute(0x0400, 1);
    filter.SetAttribute(0x0400, 2); // anything but 1 clears
    filter.SetOffset(-128);
    filter.SetDiscard(255);
    filter.SetEndCharCount(1);
    filter.SetEndChar(0, 0x0A);
    // Only indexes 0 to 3 have a slot. Index 4 would land on byte 14, one past the end of the
    // header, so the setter drops it silently, whereas GetEndChars throws for the same index.
    filter.SetEndChar(4, 0x55); // ignored
    filter.SetDiscardFromStart(3);
    EXPECT_EQ(Image(filter.Header), (Bytes{0x80, 0x00, 0x12, 0x34, 0xAB, 0xCD, 0x80, 0xFF, 0, 1, 0x0A, 0, 0, 0}));
    EXPECT_EQ(filter.Extension[0], 3);
}

TEST(KYVFilter, LinesStaySortedAndAtMostTen)
{
    TKYVFilter filter;
    // Eleven positions for ten places, with 2 and 7 given twice to show how ties are ordered. A
    // new line goes behind those with the same position.
    const uint8_t positions[] = {5, 2, 9, 2, 0, 7, 7, 1, 3, 4, 6};
    for (size_t i = 0; i < std::size(positions); ++i) {
        TKYVFilterLine line;
        line.SetPosition(positions[i]);
        line.SetValue1(static_cast<uint8_t>(i)); // marks the order of adding
        filter.AddLine(line);
    }
    EXPECT_EQ(filter.GetLineCount(), 10);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < 10; ++i)
        order.emplace_back(filter.GetLine(i).GetPosition(), filter.GetLine(i).GetValue1());
    // The eleventh line (position 6) is dropped; equal positions keep the order they came in.
    const std::vector<std::pair<int, int>> expected = {{0, 4}, {1, 7}, {2, 1}, {2, 3}, {3, 8}, {4, 9}, {5, 0}, {7, 5}, {7, 6}, {9, 2}};
    // Position 6 would sort before the 7s and the 9, yet it is refused because the list is already
    // full. A late line never pushes out an earlier one.
    EXPECT_EQ(order, expected);
}

// The line index is checked against the ten slots, not against the number of lines in use, so an
// empty filter still answers for index 9. The exceptions are caught by hand because their exact
// message texts are part of the check.
TEST(KYVFilter, IndexErrors)
{
    const TKYVFilter filter;
    EXPECT_NO_THROW(filter.GetLine(9)); // beyond the count is allowed
    for (int index : {-1, 10}) {
        try {
            filter.GetLine(index);
            ADD_FAILURE() << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Invalid filter index in TKYVFilter::GetLine( index )");
        }
    }
    for (int index : {-1, 4}) {
        try {
            filter.GetEndChars(index);
            ADD_FAILURE() << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "TKYVFilter::GetEndChars(int Index) : Invalid Filter Endchar index");
        }
    }
    // A count above four cannot be written.
    TKYVFilter tooMany;
    // The setter accepts the count without complaint, and the error appears only when the filter
    // is written.
    tooMany.SetEndCharCount(5);
    EXPECT_THROW(tooMany.GetXML(), Exception);
}

// The index runs through start 1 to 4 (0 to 3), addr 1 to 4 (4 to 7) and length 1 to 2 (8 and 9).
// Names match in either case but are written in lower case. An unknown name or a number out of
// range falls back to index 0, so "length" 3 quietly becomes start 1.
TEST(KYVFilterLine, TypesAndCounts)
{
    const struct {
        const char* name;
        int number;
        uint8_t index;
        const char* writtenName;
        int writtenNumber;
    } cases[] = {
        {"start", 1, 0, "start", 1}, {"start", 4, 3, "start", 4}, {"addr", 1, 4, "addr", 1},
        {"ADDR", 2, 5, "addr", 2},   {"Addr", 4, 7, "addr", 4},   {"length", 1, 8, "length", 1},
        {"length", 2, 9, "length", 2}, {"length", 3, 0, "start", 1}, {"addr", 5, 0, "start", 1},
        {"start", 0, 0, "start", 1}, {"foo", 1, 0, "start", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + std::to_string(c.number));
        TKYVFilterLine line;
        line.SetType(c.name, c.number);
        EXPECT_EQ(line.GetTypeIndex(), c.index);
        EXPECT_EQ(line.GetTypeName(), c.writtenName);
        EXPECT_EQ(line.GetTypeNumber(), c.writtenNumber);
    }
    TKYVFilterLine fromText;
    // The text form is the type name with its number directly behind it, again without regard to
    // case.
    fromText.SetTypeFromText("Length2");
    EXPECT_EQ(fromText.GetTypeIndex(), 9);
    TKYVFilterLine counted;
    counted.SetType("addr", 3);
    // Type and count share one byte, so setting the count must leave the type alone: 2 in the top
    // two bits gives 0x80, and addr 3 adds index 6, making 0x86.
    counted.SetValueCount(2);
    EXPECT_EQ(counted.Bytes[1], 0x86);
    EXPECT_EQ(counted.GetValueCount(), 2);
    // The packed constructor takes the most significant byte first, so the position 0x05 ends up
    // in byte 0.
    EXPECT_EQ(TKYVFilterLine(0x05861020).Bytes, (std::array<uint8_t, 4>{0x05, 0x86, 0x10, 0x20}));
    TKYVFilterLine unknown;
    // Writes the byte directly, since index 10 lies just past the last known type. Its name is
    // empty instead of falling back to "start".
    unknown.Bytes[1] = 10;
    EXPECT_EQ(unknown.GetTypeName(), "");
}

// The second argument picks the form: 0 gives the bare element name, 1 the finished empty element
// as it is written, and 2 the name for display.
TEST(KYVFilter, AttributeNames)
{
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x80, 1), "<maxlen_on />");
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x80, 0), "maxlen_on");
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x80, 2), "MaxLen");
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x400, 2), "Default");
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x2000, 0), "default_on");
    EXPECT_EQ(TKYVFilter::GetAttributeName(0x10, 2), "FastRX");
}

TEST(KYVFilter, AttributeBitsInAndOutOfXml)
{
    TKYVFilter filter;
    filter.ClearAttributes();
    // Only 0x2000 has an element to be written here, so the other three bits are lost in the XML.
    for (uint16_t bit : {0x8, 0x400, 0x800, 0x2000})
        filter.SetAttribute(bit, 1);
    const std::string xml = filter.GetXML();
    // Bits outside the table are not written; each default bit writes its own element.
    EXPECT_NE(xml.find("\t\t<attributes>\r\n\t\t\t<default_on />\r\n\t\t</attributes>"), std::string::npos);
    // One default_on element stands for all three default bits.
    EXPECT_EQ(FilterFrom(xml).Header[0], 0x70);
    // The round trip is therefore not exact for such bits: 0x2C08 goes out and 0x7000 comes back.
    EXPECT_EQ(FilterFrom(xml).Header[1], 0x00);
    // Without an attributes element no bit is set.
    const TKYVFilter none = FilterFrom(std::string("<PacketFilter>") + kHeaderOnly + "</PacketFilter>");
    EXPECT_EQ(none.Header[0] | none.Header[1], 0);
}

TEST(KYVFilter, ReaderLimitsAndTolerances)
{
    std::string lines;
    // Positions run from 20 down to 10, so the line that arrives last is the one that would sort
    // first. Dropping it shows that the limit follows reading order, not position.
    for (int i = 0; i < 11; ++i)
        lines += "<Line type='start' type_num='1'><position>" + std::to_string(20 - i) + "</position></Line>";
    // Unknown elements are skipped, blanks around a number are accepted, and Name may come last.
    // The end character "x" raises nothing because elements after the fourth are not converted. An
    // empty Name replaces the default name, while a missing Id or Metadata leaves the default in
    // place.
    const TKYVFilter filter = FilterFrom(
        "<PacketFilter><Unknown/><Header><max_len> 5 </max_len><send_to>0</send_to><offset>0</offset><discard>0</discard>"
        "<end_char>1</end_char><end_char>2</end_char><end_char>3</end_char><end_char>4</end_char><end_char>5</end_char>"
        "<end_char>x</end_char></Header><Extension><discard_from_start>0</discard_from_start></Extension>" +
        lines + "<Name/></PacketFilter>");
    EXPECT_EQ(filter.GetLineCount(), 10);
    EXPECT_EQ(filter.GetLine(0).GetPosition(), 11); // the eleventh (position 10) was dropped
    EXPECT_EQ(filter.GetEndCharCount(), 4);
    EXPECT_EQ(filter.GetEndChars(3), 4);
    EXPECT_EQ(filter.GetMaxLen(), 5);
    EXPECT_EQ(filter.GetName(), "");
    EXPECT_EQ(filter.GetId(), 1);
    EXPECT_EQ(filter.FrameLength, 11);
}

// The count comes from the value elements present, not from the line type. With three values the
// last one overwrites the second slot, so 1, 2, 3 is stored as 1 and 3 with a count of 2 (0x86).
TEST(KYVFilter, ValueCountsFollowTheValueElements)
{
    const TKYVFilter filter = FilterFrom(
        "<PacketFilter><Line type='addr' type_num='1'><position>1</position></Line>"
        "<Line type='addr' type_num='2'><position>2</position><value>255</value></Line>"
        "<Line type='addr' type_num='3'><position>3</position><value>1</value><value>2</value><value>3</value></Line>"
        "</PacketFilter>");
    EXPECT_EQ(Image(filter.Lines), (Bytes{1, 0x04, 0, 0, 2, 0x45, 255, 0, 3, 0x86, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::string xml = filter.GetXML();
    EXPECT_NE(xml.find("<position>2</position>\r\n\t\t<value>255</value>\r\n\t</Line>"), std::string::npos);
    EXPECT_NE(xml.find("<position>3</position>\r\n\t\t<value>1</value>\r\n\t\t<value>3</value>\r\n\t</Line>"), std::string::npos);
}

TEST(KYVFilter, UnreadableElementsRaise)
{
    // Each row is well-formed XML, so the error has to come from converting the content. The
    // limits follow the field widths: max_len ends at 65535, offset at 127 and a reserved byte
    // below 256, and discard cannot be negative.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"header without max_len", "<Header><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>"},
        {"offset not a number", "<Header><max_len>0</max_len><send_to>0</send_to><offset>abc</offset><discard>0</discard></Header>"},
        {"max_len above 16 bits", "<Header><max_len>65536</max_len><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>"},
        {"offset above 127", "<Header><max_len>0</max_len><send_to>0</send_to><offset>128</offset><discard>0</discard></Header>"},
        {"negative discard", "<Header><max_len>0</max_len><send_to>0</send_to><offset>0</offset><discard>-1</discard></Header>"},
        {"Id not an integer", "<Id>1.5</Id>"},
        {"frame_length not an integer", "<Metadata><frame_length>x</frame_length></Metadata>"},
        {"extension without discard_from_start", "<Extension><reserved>0</reserved></Extension>"},
        {"reserved above a byte", "<Extension><discard_from_start>0</discard_from_start><reserved>256</reserved></Extension>"},
        {"line without position", "<Line type='addr' type_num='1'></Line>"},
        {"line without type", "<Line type_num='1'><position>1</position></Line>"},
        {"line without type_num", "<Line type='addr'><position>1</position></Line>"},
        {"type_num not a number", "<Line type='addr' type_num='two'><position>1</position></Line>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh filter for each row keeps a partly finished read from affecting the next case.
        TKYVFilter filter;
        EXPECT_THROW(ReadFilter(filter, "<PacketFilter>" + c.xml + "</PacketFilter>"), EConvertError);
    }
}

} // namespace

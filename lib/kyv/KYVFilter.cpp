/*
 * Converts one packet filter between the fixed byte images sent to a modem and a PacketFilter XML
 * element. The images are the only store for header, lines and extension: accessors pack and
 * unpack bytes in place, so reading XML writes straight into them and writing XML reads them back.
 * Reading clears the filter first, then handles child elements in document order; each line goes
 * through AddLine, which keeps the lines sorted by position. Values outside their range or missing
 * raise an exception midway, so callers must discard a filter whose reading failed.
 */
#include "KYVFilter.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>
#include <pugixml.hpp>

namespace {

// Ties one bit of the first header word to its element name in the XML and its label for display.
struct AttributeRow {
    uint16_t bit;
    const char* xmlWord;
    const char* displayWord;
};

// The reader tests and the writer emits the bits in this order.
constexpr AttributeRow kAttributes[] = {
    {0x1, "filter_on", "ON"},
    {0x2, "rx", "RX"},
    {0x4, "tx", "TX"},
    {0x10, "fast_rx", "FastRX"},
    {0x20, "fast_tx", "FastTX"},
    {0x40, "offset_on", "Offset"},
    {0x100, "sendto_on", "SendTo"},
    {0x200, "continue_on", "Continue"},
    {0x80, "maxlen_on", "MaxLen"},
    {0x1000, "default_on", "Default"},
    {0x2000, "default_on", "Default"},
    {0x4000, "default_on", "Default"},
    {0x8000, "extension_on", "Extension"},
};

// Returned by reference from AttributeRowOf, so it has to outlive the call, as the table rows do.
constexpr AttributeRow kOtherAttribute = {0, "default_on", "Default"};

// Compares the whole value, so a mask of several bits such as 0x3 matches no row and yields the
// fallback.
const AttributeRow& AttributeRowOf(uint16_t bit)
{
    for (const AttributeRow& row : kAttributes) {
        if (row.bit == bit)
            return row;
    }
    return kOtherAttribute;
}

// The level must not be negative: the cast would turn it into an enormous length.
std::string Tabs(int level)
{
    return std::string(static_cast<size_t>(level), '\t');
}

// One line of the written element: indentation, <name>value</name>, line end.
std::string ValueLine(int level, const std::string& name, int64_t value)
{
    // The name is written without escaping, so pass only fixed element names. The wide signed
    // parameter lets bytes, words and signed values all print as decimal numbers.
    return Tabs(level) + "<" + name + ">" + IntToStr(value) + "</" + name + ">" + TiraxBase::CRLF;
}

// A missing child comes back from pugixml as a null node that tests false; raising here keeps it
// from being read as empty text later.
pugi::xml_node RequiredChild(const pugi::xml_node& parent, const char* name)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        throw EConvertError(std::string("Element ") + name + " is missing in " + parent.name());
    return child;
}

// Trimmed first because an element's text may carry blanks or line ends around the number.
int32_t ReadInteger(const pugi::xml_node& node)
{
    return StrToInt(Trim(FilterElementText(node)));
}

// Numbers outside a field's range are refused rather than cut, so that nothing is changed silently.
int32_t ReadRanged(const pugi::xml_node& node, int32_t minimum, int32_t maximum)
{
    const int32_t value = ReadInteger(node);
    if (value < minimum || value > maximum)
        throw EConvertError(std::string("Value ") + IntToStr(value) + " of " + node.name() + " is out of range " +
                            IntToStr(minimum) + ".." + IntToStr(maximum));
    return value;
}

// Keeps the low eight bits, so signed and unsigned spellings of a byte both work: -16 and 240 both
// give 0xF0. The writer emits end characters signed and relies on this. Larger numbers wrap: 300
// becomes 44.
uint8_t ReadLowByte(const pugi::xml_node& node)
{
    return static_cast<uint8_t>(ReadInteger(node) & 0xFF);
}

bool IsNamed(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::string(node.name()) == name;
}

} // namespace

// For example 0x05420A14 gives position 5, type byte 0x42 (one value, type index 2, so "start" 3),
// value 1 of 10 and value 2 of 20.
TKYVFilterLine::TKYVFilterLine(uint32_t value)
    : Bytes{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)}
{
}

std::string TKYVFilterLine::GetTypeName() const
{
    const uint8_t index = GetTypeIndex();
    if (index <= 3)
        return "start";
    if (index <= 7)
        return "addr";
    if (index <= 9)
        return "length";
    return std::string();
}

// Works for all three words because each group starts at a multiple of four: index 6 is "addr" 3,
// index 9 is "length" 2.
int TKYVFilterLine::GetTypeNumber() const
{
    return GetTypeIndex() % 4 + 1;
}

void TKYVFilterLine::SetType(const std::string& typeName, int typeNumber)
{
    const std::string name = LowerCase(typeName);
    // Stays -1 when word and number do not fit together, which leaves the type byte alone.
    int index = -1;
    if (name == "start" && typeNumber >= 1 && typeNumber <= 4)
        index = typeNumber - 1;
    else if (name == "addr" && typeNumber >= 1 && typeNumber <= 4)
        index = typeNumber + 3;
    else if (name == "length" && (typeNumber == 1 || typeNumber == 2))
        index = typeNumber + 7;
    // The mask 0xC0 keeps the value count in the upper two bits: setting "addr" 3 (index 6) on
    // 0x80 gives 0x86.
    if (index >= 0)
        Bytes[1] = static_cast<uint8_t>((Bytes[1] & 0xC0) | index);
}

void TKYVFilterLine::SetTypeFromText(const std::string& text)
{
    if (text.empty())
        return;
    // Only one digit is split off, so "Addr12" becomes the word "Addr1" with number 2 and matches
    // no type. A last character that is no digit passes -1, which SetType refuses for each word.
    const char last = text.back();
    SetType(text.substr(0, text.size() - 1), (last >= '0' && last <= '9') ? last - '0' : -1);
}

TKYVFilter::TKYVFilter()
{
    // Id is still 0 here, so Clear raises it to 1 and builds the name from it. The attributes must
    // follow, since Clear zeroes the header; together they make the word 0x0025.
    Clear();
    SetAttribute(0x4, 1);
    SetAttribute(0x20, 1);
    SetAttribute(0x1, 1);
}

void TKYVFilter::Clear()
{
    Header.fill(0);
    Lines.fill(0);
    Extension.fill(0);
    // Settled before the name, which contains the Id.
    if (Id <= 0)
        Id = 1;
    Name = "Empty filter " + IntToStr(Id);
}

void TKYVFilter::CopyBinary(const TKYVFilter& other)
{
    Clear();
    Header = other.Header;
    Lines = other.Lines;
    Extension = other.Extension;
}

void TKYVFilter::AddLine(const TKYVFilterLine& line)
{
    const int count = GetLineCount();
    if (count < LineCount) {
        SetLine(count, line);
        // The count must rise before SortLines runs, because sorting covers only the lines counted
        // as in use.
        Header[8] = static_cast<uint8_t>(count + 1);
    }
    SortLines();
}

void TKYVFilter::SortLines()
{
    // The count is a raw header byte that can hold up to 255, so it is capped at the ten slots
    // that exist.
    const int count = std::min(GetLineCount(), LineCount);
    std::array<TKYVFilterLine, LineCount> lines;
    for (int i = 0; i < count; ++i)
        lines[static_cast<size_t>(i)] = GetLine(i);
    // Sorts a local copy, then writes it back; slots beyond the count are not touched. Lines at
    // positions 7, 3, 3 end up as 3, 3, 7, with the two at 3 in their former order.
    std::stable_sort(lines.begin(), lines.begin() + count,
                     [](const TKYVFilterLine& a, const TKYVFilterLine& b) { return a.GetPosition() < b.GetPosition(); });
    for (int i = 0; i < count; ++i)
        SetLine(i, lines[static_cast<size_t>(i)]);
}

TKYVFilterLine TKYVFilter::GetLine(int index) const
{
    // The limit is the number of slots, not the lines in use, so an unused slot can be read too.
    // The result is a copy; changing it does not change the filter.
    if (index < 0 || index >= LineCount)
        throw Exception("Invalid filter index in TKYVFilter::GetLine( index )");
    TKYVFilterLine line;
    std::copy_n(Lines.begin() + index * 4, 4, line.Bytes.begin());
    return line;
}

// Does not check the index: callers must pass 0 to 9, as AddLine and SortLines do.
void TKYVFilter::SetLine(int index, const TKYVFilterLine& line)
{
    std::copy(line.Bytes.begin(), line.Bytes.end(), Lines.begin() + index * 4);
}

int TKYVFilter::GetAddressLineCount() const
{
    const int count = std::min(GetLineCount(), LineCount);
    int addressLines = 0;
    for (int i = 0; i < count; ++i) {
        if (GetLine(i).GetTypeName() == "addr")
            ++addressLines;
    }
    return addressLines;
}

uint8_t TKYVFilter::GetEndChars(int index) const
{
    if (index < 0 || index >= EndCharCount)
        throw Exception("TKYVFilter::GetEndChars(int Index) : Invalid Filter Endchar index");
    // The four characters lie in header bytes 10 to 13, whatever the count in byte 9 says.
    return Header[static_cast<size_t>(10 + index)];
}

// Leaves the count in use alone; a caller that appends a character has to raise it with
// SetEndCharCount.
void TKYVFilter::SetEndChar(int index, uint8_t character)
{
    if (index >= 0 && index < EndCharCount)
        Header[static_cast<size_t>(10 + index)] = character;
}

void TKYVFilter::SetName(const std::string& name)
{
    if (name != Name)
        Name = name;
}

void TKYVFilter::SetId(int32_t id)
{
    if (id != Id)
        Id = id;
}

void TKYVFilter::SetAttribute(uint16_t bit, int on)
{
    const uint16_t word = GetHeaderWord(0);
    // Any value of on other than 1 clears, including 2 or -1. Other bits of the word are kept, and
    // a mask of several bits is handled as a whole.
    SetHeaderWord(0, on == 1 ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit));
}

std::string TKYVFilter::GetAttributeName(uint16_t bit, int kind)
{
    const AttributeRow& row = AttributeRowOf(bit);
    if (kind == 1)
        return std::string("<") + row.xmlWord + " />";
    return kind == 2 ? row.displayWord : row.xmlWord;
}

// The offset names the high byte, so it may be 0 to 12 at most. Bytes 0x12, 0x34 give 0x1234.
uint16_t TKYVFilter::GetHeaderWord(int offset) const
{
    return static_cast<uint16_t>(Header[static_cast<size_t>(offset)] << 8 | Header[static_cast<size_t>(offset + 1)]);
}

void TKYVFilter::SetHeaderWord(int offset, uint16_t value)
{
    Header[static_cast<size_t>(offset)] = static_cast<uint8_t>(value >> 8);
    Header[static_cast<size_t>(offset + 1)] = static_cast<uint8_t>(value);
}

// Elements may come in any order: ReadHeader leaves the line count in byte 8 alone, so lines read
// before the header survive. Unknown elements are skipped. Clear does not reset the frame length,
// so without a Metadata value the earlier one stays.
void TKYVFilter::ReadXML(const pugi::xml_node& node)
{
    Clear();
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = child.name();
        if (name == "Name") {
            Name = FilterElementText(child);
        } else if (name == "Id") {
            Id = ReadInteger(child);
        } else if (name == "Metadata") {
            for (const pugi::xml_node& frameLength : child.children("frame_length"))
                FrameLength = ReadInteger(frameLength);
        } else if (name == "Header") {
            ReadHeader(child);
        } else if (name == "Extension") {
            ReadExtension(child);
        } else if (name == "Line") {
            ReadLine(child);
        }
    }
}

void TKYVFilter::ReadHeader(const pugi::xml_node& header)
{
    ClearAttributes();
    const pugi::xml_node attributes = header.child("attributes");
    // Three rows share the word default_on, so one such element sets 0x1000, 0x2000 and 0x4000
    // together. Without an attributes element the null node has no children and the word stays 0.
    for (const AttributeRow& row : kAttributes) {
        if (attributes.child(row.xmlWord))
            SetAttribute(row.bit, 1);
    }
    SetMaxLen(static_cast<uint16_t>(ReadRanged(RequiredChild(header, "max_len"), 0, 0xFFFF)));
    SetSendTo(static_cast<uint16_t>(ReadRanged(RequiredChild(header, "send_to"), 0, 0xFFFF)));
    SetOffset(static_cast<int8_t>(ReadRanged(RequiredChild(header, "offset"), -128, 127)));
    SetDiscard(static_cast<uint8_t>(ReadRanged(RequiredChild(header, "discard"), 0, 255)));
    SetEndCharCount(0);
    for (const pugi::xml_node& endChar : header.children("end_char")) {
        // Further end characters are ignored once the four slots are full.
        if (GetEndCharCount() >= EndCharCount)
            break;
        // The current count is the index of the next free slot, so the character is stored before
        // the count rises.
        SetEndChar(GetEndCharCount(), ReadLowByte(endChar));
        SetEndCharCount(static_cast<uint8_t>(GetEndCharCount() + 1));
    }
}

void TKYVFilter::ReadExtension(const pugi::xml_node& extension)
{
    SetDiscardFromStart(static_cast<uint8_t>(ReadRanged(RequiredChild(extension, "discard_from_start"), 0, 255)));
    // Reserved bytes are placed by their position among the element's children.
    size_t position = 0;
    for (const pugi::xml_node& child : extension.children()) {
        if (position >= 1 && position < ExtensionSize && IsNamed(child, "reserved"))
            Extension[position] = static_cast<uint8_t>(ReadRanged(child, -128, 255) & 0xFF);
        // Counts children of every kind, not just reserved ones. The writer puts
        // discard_from_start first, at position 0, so the nine reserved elements land in bytes 1
        // to 9.
        ++position;
    }
}

void TKYVFilter::ReadLine(const pugi::xml_node& lineNode)
{
    TKYVFilterLine line;
    line.SetType(RequiredXmlAttribute(lineNode, "type"), StrToInt(Trim(RequiredXmlAttribute(lineNode, "type_num"))));
    line.SetPosition(ReadLowByte(RequiredChild(lineNode, "position")));
    uint8_t valueCount = 0;
    for (const pugi::xml_node& value : lineNode.children("value")) {
        // The first value fills value 1, the next value 2; a third would overwrite value 2. The
        // number found becomes the line's value count, which the XML does not store separately.
        if (valueCount == 0) {
            line.SetValue1(ReadLowByte(value));
            valueCount = 1;
        } else {
            line.SetValue2(ReadLowByte(value));
            valueCount = 2;
        }
    }
    line.SetValueCount(valueCount);
    AddLine(line);
}

std::string TKYVFilter::GetXML() const
{
    std::string xml = "<PacketFilter>" + TiraxBase::CRLF;
    xml += Tabs(1) + "<Name>" + EscapeFilterXml(Name, false) + "</Name>" + TiraxBase::CRLF;
    xml += ValueLine(1, "Id", Id);
    xml += Tabs(1) + "<Metadata>" + TiraxBase::CRLF + ValueLine(2, "frame_length", FrameLength) + Tabs(1) + "</Metadata>" + TiraxBase::CRLF;
    xml += GetHeaderXML();
    // Must stay the first child of Extension, because ReadExtension places the reserved bytes by
    // position.
    xml += Tabs(1) + "<Extension>" + TiraxBase::CRLF + ValueLine(2, "discard_from_start", GetDiscardFromStart());
    for (size_t i = 1; i < ExtensionSize; ++i)
        xml += ValueLine(2, "reserved", static_cast<int8_t>(Extension[i]));
    xml += Tabs(1) + "</Extension>" + TiraxBase::CRLF;
    xml += GetLinesXML();
    return xml + "</PacketFilter>" + TiraxBase::CRLF;
}

std::string TKYVFilter::GetHeaderXML() const
{
    std::string xml = Tabs(1) + "<Header>" + TiraxBase::CRLF + Tabs(2) + "<attributes>" + TiraxBase::CRLF;
    for (const AttributeRow& row : kAttributes) {
        if (GetAttribute(row.bit))
            xml += Tabs(3) + GetAttributeName(row.bit, 1) + TiraxBase::CRLF;
    }
    xml += Tabs(2) + "</attributes>" + TiraxBase::CRLF;
    xml += ValueLine(2, "max_len", GetMaxLen()) + ValueLine(2, "send_to", GetSendTo());
    xml += ValueLine(2, "offset", GetOffset()) + ValueLine(2, "discard", GetDiscard());
    // Written signed, so 0xF0 appears as -16; ReadLowByte turns it back into 0xF0.
    for (int i = 0; i < GetEndCharCount(); ++i)
        xml += ValueLine(2, "end_char", static_cast<int8_t>(GetEndChars(i)));
    return xml + Tabs(1) + "</Header>" + TiraxBase::CRLF;
}

std::string TKYVFilter::GetLinesXML() const
{
    std::string xml;
    for (int i = 0; i < GetLineCount(); ++i) {
        const TKYVFilterLine line = GetLine(i);
        xml += Tabs(1) + "<Line type=\"" + line.GetTypeName() + "\" type_num=\"" + IntToStr(line.GetTypeNumber()) + "\">" + TiraxBase::CRLF;
        xml += ValueLine(2, "position", line.GetPosition());
        // Value 1 is written for a single value and for a range, value 2 only for a range, so that
        // ReadLine recovers the count from the number of value elements.
        if (line.GetValueCount() == 1 || line.GetValueCount() == 2)
            xml += ValueLine(2, "value", line.GetValue1());
        if (line.GetValueCount() == 2)
            xml += ValueLine(2, "value", line.GetValue2());
        xml += Tabs(1) + "</Line>" + TiraxBase::CRLF;
    }
    return xml;
}

// Works in one pass over the source, so the ampersands of inserted entities are not escaped again.
std::string EscapeFilterXml(const std::string& text, bool quotes)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += quotes ? "&quot;" : "\""; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// Goes through the descendants in document order and joins text and CDATA: "ab", a nested element
// holding "c", then "d" gives "abcd". A node without children gives an empty text.
std::string FilterElementText(const pugi::xml_node& node)
{
    // Walked without recursion, so that the nesting of a hostile file cannot overflow the stack.
    std::string text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            text += current.value();
        if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling. Testing for the starting node first keeps
        // the walk from moving on to that node's own siblings and collecting their text.
        while (current != node && !current.next_sibling())
            current = current.parent();
        current = current == node ? pugi::xml_node() : current.next_sibling();
    }
    return text;
}

// An attribute that is present but empty is accepted and returns an empty text.
std::string RequiredXmlAttribute(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        throw EConvertError(std::string("Attribute ") + name + " is missing in " + node.name());
    return attribute.value();
}

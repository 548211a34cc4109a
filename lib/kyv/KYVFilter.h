#pragma once
// One packet filter of a modem's serial port as the PC keeps it: the byte images the modem
// receives unchanged (14-byte header, ten 4-byte match lines, 10-byte extension), plus a name, an
// Id and a frame length that stay on the PC. Multi-byte fields of the images are big-endian.
#include <array>
#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

// One match line: position of the frame byte, type byte (bits 0-5 type index, bits 6-7 value
// count), value 1 and value 2 (upper end of a range).
class TKYVFilterLine {
public:
    TKYVFilterLine() = default;
    // The four bytes big-endian: the position in the top byte.
    explicit TKYVFilterLine(uint32_t value);

    // Type index 0-3 "start", 4-7 "addr", 8-9 "length"; any other index has the empty name.
    std::string GetTypeName() const;
    // (index mod 4) + 1.
    int GetTypeNumber() const;
    uint8_t GetTypeIndex() const { return Bytes[1] & 0x3F; }
    // Word (any letter case) and number: start 1-4, addr 1-4, length 1-2; anything else leaves the
    // type as it was.
    void SetType(const std::string& typeName, int typeNumber);
    // "Start1", "Addr3", "Length2": the last character is the number, the rest the word.
    void SetTypeFromText(const std::string& text);
    uint8_t GetValueCount() const { return static_cast<uint8_t>(Bytes[1] >> 6); }
    // 0 no value, 1 one value, 2 a range.
    void SetValueCount(uint8_t count) { Bytes[1] = static_cast<uint8_t>((Bytes[1] & 0x3F) | (count << 6)); }
    uint8_t GetPosition() const { return Bytes[0]; }
    void SetPosition(uint8_t position) { Bytes[0] = position; }
    uint8_t GetValue1() const { return Bytes[2]; }
    void SetValue1(uint8_t value) { Bytes[2] = value; }
    uint8_t GetValue2() const { return Bytes[3]; }
    void SetValue2(uint8_t value) { Bytes[3] = value; }

    std::array<uint8_t, 4> Bytes{};
};

class TKYVFilter {
public:
    static constexpr int HeaderSize = 14;
    static constexpr int LineCount = 10;
    static constexpr int LinesSize = 40;
    static constexpr int ExtensionSize = 10;
    static constexpr int EndCharCount = 4;

    // "Empty filter 1", Id 1, frame length 11, attributes filter on, TX and FastTX.
    TKYVFilter();

    // Zeroes the three images; an Id of 0 or less becomes 1; the name becomes "Empty filter <Id>".
    void Clear();
    // Clear, then the other's images; name, Id and frame length stay.
    void CopyBinary(const TKYVFilter& other);

    // Appends the line while fewer than ten are in use (a further one is dropped), then sorts.
    void AddLine(const TKYVFilterLine& line);
    // Lines in use by position, equal positions keeping their order.
    void SortLines();
    // Any index 0..9; others raise Exception.
    TKYVFilterLine GetLine(int index) const;
    int GetLineCount() const { return Header[8]; }
    // Lines in use of type "addr".
    int GetAddressLineCount() const;

    // Index 0..3; others raise Exception.
    uint8_t GetEndChars(int index) const;
    // Index 0..3; others are ignored.
    void SetEndChar(int index, uint8_t character);
    uint8_t GetEndCharCount() const { return Header[9]; }
    void SetEndCharCount(uint8_t count) { Header[9] = count; }
    int8_t GetOffset() const { return static_cast<int8_t>(Header[6]); }
    void SetOffset(int8_t offset) { Header[6] = static_cast<uint8_t>(offset); }
    uint8_t GetDiscard() const { return Header[7]; }
    void SetDiscard(uint8_t discard) { Header[7] = discard; }
    uint16_t GetMaxLen() const { return GetHeaderWord(2); }
    void SetMaxLen(uint16_t maxLen) { SetHeaderWord(2, maxLen); }
    uint16_t GetSendTo() const { return GetHeaderWord(4); }
    void SetSendTo(uint16_t sendTo) { SetHeaderWord(4, sendTo); }
    uint8_t GetDiscardFromStart() const { return Extension[0]; }
    void SetDiscardFromStart(uint8_t discard) { Extension[0] = discard; }

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name);
    int32_t GetId() const { return Id; }
    void SetId(int32_t id);

    bool GetAttribute(uint16_t bit) const { return (GetHeaderWord(0) & bit) != 0; }
    // Sets the bit when on is 1, clears it otherwise.
    void SetAttribute(uint16_t bit, int on);
    void ClearAttributes() { SetHeaderWord(0, 0); }
    // Kind 0: the XML word; 1: "<" + XML word + " />"; 2: the display word. Bits outside the
    // attribute table are "default_on" / "Default".
    static std::string GetAttributeName(uint16_t bit, int kind);

    // Replaces the content from a PacketFilter element. Missing or unreadable values raise
    // EConvertError and leave the filter partly read.
    void ReadXML(const pugi::xml_node& node);
    // The PacketFilter element, CR LF after each line.
    std::string GetXML() const;

    std::array<uint8_t, HeaderSize> Header{};
    std::array<uint8_t, LinesSize> Lines{};
    std::array<uint8_t, ExtensionSize> Extension{};
    // Only the PC uses it (the filter editor shows a frame of this length).
    int32_t FrameLength = 11;

private:
    uint16_t GetHeaderWord(int offset) const;
    void SetHeaderWord(int offset, uint16_t value);
    void SetLine(int index, const TKYVFilterLine& line);
    void ReadHeader(const pugi::xml_node& header);
    void ReadExtension(const pugi::xml_node& extension);
    void ReadLine(const pugi::xml_node& lineNode);
    std::string GetHeaderXML() const;
    std::string GetLinesXML() const;

    std::string Name;
    int32_t Id = 0;
};

// XML helpers of the filter classes.
// The text with "&", "<", ">" (and the double quotation mark when quotes is set) written as
// entities, for element content and attribute values.
std::string EscapeFilterXml(const std::string& text, bool quotes);
// All text inside an element (entities resolved).
std::string FilterElementText(const pugi::xml_node& node);
// The attribute's text; EConvertError when the element lacks it.
std::string RequiredXmlAttribute(const pugi::xml_node& node, const char* name);

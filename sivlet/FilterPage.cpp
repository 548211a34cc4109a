/*
 * Turns a packet filter into the strings of an edit page and back again. FilterPageTexts formats a
 * filter; ReadFilterPage parses the strings into a copy of the base filter and returns that copy,
 * so an exception on a bad field leaves the caller's filter alone. Lines take a separate way:
 * FieldBlockLine makes one from a block's caption, and ReadFilterPage adds those gathered in the
 * frame. StartBlockCaption writes the caption form that FieldBlockLine reads.
 */
#include "FilterPage.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

namespace {

// Extension byte 0 is left out because it holds the discard-from-start count, which has an edit of
// its own.
constexpr int kExtensionReservedCount = TKYVFilter::ExtensionSize - 1;

struct TRange {
    int64_t low;
    int64_t high;
};

// These ranges take both the signed and the unsigned spelling of a field, so -1 and 4294967295 are
// accepted for the same 32 bits, and -16 and 240 for the same offset byte.
constexpr TRange kIdRange{-2147483648LL, 4294967295LL};
constexpr TRange kWordRange{-32768, 65535};
constexpr TRange kOffsetRange{-128, 255};
constexpr TRange kByteCountRange{0, 255};
constexpr TRange kEndCharCountRange{0, TKYVFilter::EndCharCount};

// Parses into 64 bits and checks the range there, so 65536 for a 16-bit field is refused instead
// of being cut to 0 by the caller's cast.
int64_t ReadNumber(const std::string& field, const std::string& text, TRange range)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw Exception(field + ": '" + text + "' is not a valid integer value");
    if (value < range.low || value > range.high)
        throw Exception(field + ": " + IntToStr(value) + " is outside " + IntToStr(range.low) + " to " + IntToStr(range.high));
    return value;
}

uint8_t ReadHexPair(const std::string& field, const std::string& text, size_t start)
{
    // A text that ends early gives 0 for the missing pairs; without this test substr would throw
    // std::out_of_range once start lies past the end.
    if (start >= text.size())
        return 0;
    try {
        return static_cast<uint8_t>(TiraxBase::StringHexToInt(text.substr(start, 2)));
    } catch (const Exception& error) {
        throw Exception(field + ": " + error.Message);
    }
}

// The boxes' bits and extension on come from the page; every other bit keeps base's value.
uint16_t ReadAttributes(const TFilterPageTexts& texts, const TKYVFilter& base, bool extensionOn)
{
    uint16_t pageBits = kExtensionOnBit;
    for (uint16_t bit : kFilterActionBits)
        pageBits |= bit;
    uint16_t attributes = 0;
    for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1)) {
        // The page's own bits make the mask 0x8336. Base 0x8005 with just RX ticked and a zero
        // extension keeps 0x0001 here and ends as 0x0003.
        if ((pageBits & bit) == 0 && base.GetAttribute(bit))
            attributes |= bit;
    }
    for (size_t i = 0; i < kFilterActionBits.size(); ++i) {
        if (texts.Actions[i])
            attributes |= kFilterActionBits[i];
    }
    if (extensionOn)
        attributes |= kExtensionOnBit;
    return attributes;
}

} // namespace

std::string EscapedBytesText(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += '\\';
        text += TiraxBase::IntToHexFixed(bytes[i], 2);
    }
    return text;
}

// Count may be larger than the filter's own end character count, which shows bytes stored beyond
// it, but must stay within 0 to EndCharCount, the size of the local array.
std::string EndCharsText(const TKYVFilter& filter, int count)
{
    std::array<uint8_t, TKYVFilter::EndCharCount> bytes{};
    for (int i = 0; i < count; ++i)
        bytes[static_cast<size_t>(i)] = filter.GetEndChars(i);
    return EscapedBytesText(bytes.data(), static_cast<size_t>(count));
}

TFilterPageTexts FilterPageTexts(const TKYVFilter& filter)
{
    TFilterPageTexts texts;
    texts.Id = IntToStr(filter.GetId());
    texts.Name = filter.GetName();
    // The cast shows the word as signed: 65535 appears as -1, and kWordRange lets that text be
    // read back.
    texts.MaxLen = IntToStr(static_cast<int16_t>(filter.GetMaxLen()));
    texts.LengthOffset = IntToStr(filter.GetOffset());
    texts.EndCharCount = IntToStr(filter.GetEndCharCount());
    texts.EndChars = EndCharsText(filter, filter.GetEndCharCount());
    texts.DiscardFromStart = IntToStr(filter.GetDiscardFromStart());
    texts.Extension = EscapedBytesText(filter.Extension.data() + 1, kExtensionReservedCount);
    texts.Discard = IntToStr(filter.GetDiscard());
    texts.SendTo = IntToStr(static_cast<int16_t>(filter.GetSendTo()));
    for (size_t i = 0; i < kFilterActionBits.size(); ++i)
        texts.Actions[i] = filter.GetAttribute(kFilterActionBits[i]);
    return texts;
}

TKYVFilter ReadFilterPage(const TFilterPageTexts& texts, const TFilterPageFrame& frame, const TKYVFilter& base)
{
    TKYVFilter filter(base);
    filter.Clear();
    filter.SetName(texts.Name);
    filter.SetId(static_cast<int32_t>(static_cast<uint32_t>(ReadNumber("Filter ID", texts.Id, kIdRange))));
    filter.SetOffset(static_cast<int8_t>(static_cast<uint8_t>(ReadNumber("Length Offset", texts.LengthOffset, kOffsetRange))));
    filter.SetMaxLen(static_cast<uint16_t>(ReadNumber("Max Length", texts.MaxLen, kWordRange)));
    filter.SetDiscard(static_cast<uint8_t>(ReadNumber("Discard N/100", texts.Discard, kByteCountRange)));
    filter.SetSendTo(static_cast<uint16_t>(ReadNumber("Send to address", texts.SendTo, kWordRange)));
    filter.SetDiscardFromStart(
        static_cast<uint8_t>(ReadNumber("Discard from start", texts.DiscardFromStart, kByteCountRange)));
    // Each pair follows a one-character separator, so pair i starts at 3 * i - 2: 1, 4, 7 and so
    // on. The separator itself is not checked.
    for (int i = 1; i <= kExtensionReservedCount; ++i)
        filter.Extension[static_cast<size_t>(i)] = ReadHexPair("Filter Extension Reserved Bytes", texts.Extension, static_cast<size_t>(3 * i - 2));
    const auto count = static_cast<int>(ReadNumber("Endchar count", texts.EndCharCount, kEndCharCountRange));
    filter.SetEndCharCount(static_cast<uint8_t>(count));
    // End characters the text does not spell stay 0.
    const std::string endChars = TiraxBase::DecodeEscapedText(texts.EndChars);
    for (int i = 0; i < count && i < static_cast<int>(endChars.size()); ++i)
        filter.SetEndChar(i, static_cast<uint8_t>(endChars[static_cast<size_t>(i)]));
    // This must follow the discard-from-start and reserved-byte stores above, since it looks at
    // the finished extension.
    bool extensionOn = false;
    for (uint8_t byte : filter.Extension)
        extensionOn = extensionOn || byte != 0;
    const uint16_t attributes = ReadAttributes(texts, base, extensionOn);
    filter.ClearAttributes();
    for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1))
        filter.SetAttribute(bit, (attributes & bit) != 0 ? 1 : 0);
    for (const TKYVFilterLine& line : frame.Lines)
        filter.AddLine(line);
    filter.FrameLength = frame.FrameLength;
    return filter;
}

TKYVFilterLine FieldBlockLine(const std::string& typeName, bool inUse, int position, const std::string& caption)
{
    TKYVFilterLine line;
    if (!inUse)
        return line;
    line.SetPosition(static_cast<uint8_t>(position));
    line.SetTypeFromText(typeName);
    // Address and length lines carry a position and a type but no values, so their caption is not
    // read.
    if (line.GetTypeName() != "start")
        return line;
    // Skips a prefix of seven characters such as "Start1:", so "Start1:3a-4F" leaves "3a-4F",
    // whose digits are then taken from places 0 and 3.
    const std::string value = caption.size() > 7 ? caption.substr(7) : std::string();
    if (value.size() == 2) {
        line.SetValueCount(1);
        line.SetValue1(static_cast<uint8_t>(TiraxBase::StringHexToInt(value)));
    } else {
        line.SetValueCount(2);
        line.SetValue1(static_cast<uint8_t>(TiraxBase::StringHexToInt(value.substr(0, 2))));
        line.SetValue2(static_cast<uint8_t>(TiraxBase::StringHexToInt(value.size() > 3 ? value.substr(3, 2) : std::string())));
    }
    return line;
}

std::string StartBlockCaption(const TKYVFilterLine& line)
{
    std::string caption = "Start" + IntToStr(line.GetTypeNumber()) + ":" + TiraxBase::IntToHexFixed(line.GetValue1(), 2);
    if (line.GetValueCount() != 1) {
        caption += '-';
        caption += TiraxBase::IntToHexFixed(line.GetValue2(), 2);
    }
    return caption;
}

// Checks the shape alone: "zz" passes here and is refused by the hex conversion in FieldBlockLine.
bool IsStartValueText(const std::string& text)
{
    return text.size() == 2 || (text.size() == 5 && text[2] == '-');
}

std::string FilterFileNameWithXml(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    // The comparison is case-sensitive and looks at the part after the last dot: "abc.XML" becomes
    // "abc.xml", and "a.b.c" becomes "a.b.xml".
    if (extension == "xml")
        return name;
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".xml";
}

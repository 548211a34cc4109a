/*
 * Carries a set of packet filters between memory and its XML element, copies it, and turns address
 * values into display text. SetFromText wraps the element in the head and tail text of a
 * TKYVFilterFile, has that file parse it and copies its first set through Assign; GetText goes the
 * opposite way. FormatValue depends on the two kind fields and also on the filters, whose address
 * line count goes into its hexadecimal output.
 */
#include "KYVFilterSet.h"

#include "Exception.h"
#include "KYVFilterFile.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <pugixml.hpp>

namespace {

std::string EntryKindXmlWord(uint8_t entryKind)
{
    return entryKind == 1 ? "asciihex" : "byte";
}

std::string DisplayFormatXmlWord(uint8_t displayFormat)
{
    if (displayFormat == 1)
        return "hexadecimal";
    return displayFormat == 2 ? "text" : "decimal";
}

// An address entered as hexadecimal digit characters: the characters the value's bytes spell,
// read as a hexadecimal number; the value itself when they are no hexadecimal text.
uint32_t DecodeAsciiHexValue(uint32_t value)
{
    // The four bytes are taken as characters, highest first: 0x31323334 spells "1234" and gives
    // 0x1234, while 0x20203141 has two leading spaces, which Trim removes, and gives 0x1A.
    const std::string digits = Trim(std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                                static_cast<char>(value >> 8), static_cast<char>(value)});
    try {
        return TiraxBase::StringHexToInt(digits);
    } catch (const Exception&) {
        return value;
    }
}

} // namespace

std::string TKYVFilterSet::GetFormatName() const
{
    switch (DisplayFormat) {
    case 0: return "Decimal";
    case 1: return "Hexadecimal";
    case 2: return "Text";
    default: return std::string();
    }
}

std::string TKYVFilterSet::GetEntryName() const
{
    switch (EntryKind) {
    case 0: return "Byte format";
    case 1: return "ASCII hexadecimal";
    default: return std::string();
    }
}

int TKYVFilterSet::GetAddressLineCount() const
{
    for (int i = 0; i < GetFilterCount(); ++i) {
        const int count = GetFilter(i)->GetAddressLineCount();
        if (count > 0)
            return count;
    }
    return 0;
}

bool TKYVFilterSet::HasEqualAddressLengths() const
{
    for (int i = 1; i < GetFilterCount(); ++i) {
        // A filter without address lines counts here too: line counts of 0 and 2 give false,
        // though GetAddressLineCount would answer 2.
        if (GetFilter(i)->GetAddressLineCount() != GetFilter(0)->GetAddressLineCount())
            return false;
    }
    return true;
}

void TKYVFilterSet::Assign(const TKYVFilterSet* other)
{
    // Assigning a set to itself must stop here, because Clear would delete the very filters about
    // to be copied.
    if (!other || other == this)
        return;
    Clear();
    for (int i = 0; i < other->GetFilterCount(); ++i) {
        const TKYVFilter* source = other->GetFilter(i);
        auto copy = std::make_unique<TKYVFilter>();
        copy->CopyBinary(*source);
        copy->SetName(source->GetName());
        copy->SetId(source->GetId());
        AddFilter(std::move(copy));
    }
    Name = other->Name;
    EntryKind = other->EntryKind;
    DisplayFormat = other->DisplayFormat;
}

std::string TKYVFilterSet::GetText() const
{
    // The attribute names run crosswise to the fields: "format" holds EntryKind and "entry" holds
    // DisplayFormat. ReadXML reads them the same way, so both must change together.
    std::string text = TiraxBase::CRLF + "<PacketFilterSet name=\"" + EscapeFilterXml(Name, true) + "\" format=\"" +
                       EntryKindXmlWord(EntryKind) + "\" entry=\"" + DisplayFormatXmlWord(DisplayFormat) + "\">" + TiraxBase::CRLF;
    for (int i = 0; i < GetFilterCount(); ++i)
        text += GetFilter(i)->GetXML() + TiraxBase::CRLF;
    return text + TiraxBase::CRLF + "</PacketFilterSet>" + TiraxBase::CRLF;
}

void TKYVFilterSet::SetFromText(const std::string& text)
{
    TKYVFilterFile file;
    if (file.LoadFromText(file.GetHeadText() + text + file.GetTailText()) && file.GetSetCount() > 0)
        Assign(file.GetSet(0));
}

void TKYVFilterSet::ReadXML(const pugi::xml_node& node)
{
    Name = RequiredXmlAttribute(node, "name");
    EntryKind = 0;
    DisplayFormat = 0;
    if (RequiredXmlAttribute(node, "format") == "asciihex")
        EntryKind = 1;
    const std::string entry = RequiredXmlAttribute(node, "entry");
    if (entry == "hexadecimal")
        DisplayFormat = 1;
    else if (entry == "text")
        DisplayFormat = 2;
    // The filter joins the set before it is read, so one whose ReadXML raises stays in the list as
    // well.
    for (const pugi::xml_node& child : node.children("PacketFilter"))
        AddFilter(std::make_unique<TKYVFilter>())->ReadXML(child);
}

std::string TKYVFilterSet::FormatValue(uint32_t value, int format) const
{
    if (format == 3)
        format = DisplayFormat;
    // Decoding comes before the choice of format, so with EntryKind 1 the value 0x31323334 shows
    // as "4660" in decimal.
    if (EntryKind == 1)
        value = DecodeAsciiHexValue(value);
    if (format == 0)
        return IntToStr(value);
    if (format == 2)
        return IntegerToBytes(value);
    return IntToHex(value, GetAddressLineCount());
}

// Value bytes to text, by value type.
#include "KYVParameter.h"

#include "KYVIdentifiers.h"
#include "KYVParameterText.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

#include <cstdio>

namespace {

// ---- reading value bytes ----

uint8_t Byte(const std::string& value, size_t index) { return static_cast<uint8_t>(value[index]); }
// Bytes above 0x7F come out negative: 0xC4 gives -60.
int8_t SignedByte(const std::string& value, size_t index) { return static_cast<int8_t>(value[index]); }

// High byte first: the bytes 01 02 give 258. There is no bounds check, so the caller must know
// that index + 1 lies inside the value.
uint16_t Word(const std::string& value, size_t index)
{
    return MakeWord(Byte(value, index), Byte(value, index + 1));
}

uint32_t Long(const std::string& value, size_t index)
{
    return MakeLong(Byte(value, index), Byte(value, index + 1), Byte(value, index + 2), Byte(value, index + 3));
}

std::string Escaped(const std::string& bytes) { return TiraxBase::EncodeEscapedText(bytes, TiraxBase::EscapeEveryByte, ""); }

// ---- bytes to text ----

std::string SourceRouteToText(const std::string& value, uint8_t& status)
{
    // Bytes 0 to 3 hold a number, byte 4 the hop count, and two bytes follow for each hop. A value
    // too short to hold the count gives an empty text and leaves the status alone.
    if (value.size() < 5)
        return "";
    const int hops = Byte(value, 4);
    // The count must account for the whole value: 2 hops need exactly 9 bytes. A mismatch, or more
    // than 16 hops, sets the status, which makes GetValue return an empty text.
    if (value.size() != static_cast<size_t>(5 + 2 * hops) || hops > MaxSourceRouteHops) {
        status = psIncorrectLength;
        return "";
    }
    std::string text;
    for (int hop = 0; hop < hops; ++hop)
        text += (hop > 0 ? "," : "") + WordToHexText(Word(value, 5 + 2 * hop));
    // The hops come first although the number leads in the bytes: hops 1 and 2 with number 10 give
    // "0001,0002:0000000A". With no hops the text starts at the colon.
    return text + ":" + IntToHex(Long(value, 0), 8);
}

std::string IdentifierListToText(const std::string& value)
{
    std::vector<std::string> items;
    for (size_t i = 0; i < value.size(); i += 2) {
        // An odd last byte is taken as the high byte of an identifier whose low byte is 0, so
        // nothing is read past the end.
        const uint8_t low = i + 1 < value.size() ? Byte(value, i + 1) : 0;
        items.push_back(IdentifierToString(MakeWord(Byte(value, i), low)));
    }
    return ItemsCommaText(items);
}

std::string AlarmBitsToText(uint8_t bits)
{
    std::vector<std::string> items;
    // The order of the AlarmBits table sets the order of the texts: 0xA0 lists "SWR Alarm", then
    // "PA Temp Alarm". Bits outside the table are ignored, and a byte with none of its bits gives
    // an empty list.
    for (const TAlarmBit& alarm : AlarmBits)
        if (bits & alarm.mask)
            items.emplace_back(alarm.text);
    return ItemsCommaText(items);
}

std::string RssiCalibrationToText(const std::string& value)
{
    // Reads 84 bytes, two for each pair, whatever the size of the value; the length check in
    // GetValue has to come before.
    std::vector<std::string> items;
    for (int i = 0; i < RssiCalibrationPairs; ++i)
        items.push_back(FormatText("%u=%u", Byte(value, 2 * i), Byte(value, 2 * i + 1)));
    return ItemsCommaText(items);
}

std::string FilterNameToText(const std::string& value)
{
    const std::string name = value.substr(2);
    // The name ends at its first zero byte; without one, find returns npos and substr keeps all of
    // it.
    return FormatText("%hu", Word(value, 0)) + ":" + name.substr(0, name.find('\0'));
}

std::string FilterHeaderToText(const std::string& value)
{
    // Fixed layout: words at 0, 2 and 4, the third shown in hexadecimal, a signed byte at 6,
    // unsigned bytes at 7 to 9, and four bytes from 10 that are escaped into one item.
    return ItemsCommaText({FormatText("%hu", Word(value, 0)), FormatText("%hu", Word(value, 2)),
                           FormatText("%04X", Word(value, 4)), IntToStr(SignedByte(value, 6)),
                           IntToStr(Byte(value, 7)), IntToStr(Byte(value, 8)), IntToStr(Byte(value, 9)),
                           Escaped(value.substr(10, 4))});
}

std::string FilterLinesToText(const std::string& value)
{
    std::vector<std::string> items;
    // Line n starts at byte 4 * n, so the ten lines cover bytes 0 to 39.
    for (int line = 0; line < FilterLineCount; ++line)
        items.push_back(Escaped(value.substr(line * FilterLineBytes, FilterLineBytes)));
    return ItemsCommaText(items);
}

// The value's text; the caller has checked that the value length suits the type.
std::string BytesToText(TKYVValueType type, const std::string& value, uint8_t& status)
{
    switch (type) {
    case vtUINT8: return IntToStr(Byte(value, 0));
    case vtUINT16: return IntToStr(Word(value, 0));
    case vtUINT32: return IntToStr(Long(value, 0));
    // Only the byte 1 counts as on; 2 or 255 also gives "0".
    case vtBOOLEAN: return Byte(value, 0) == 1 ? "1" : "0";
    case vtINT8: return IntToStr(SignedByte(value, 0));
    case vtINT16: return IntToStr(static_cast<int16_t>(Word(value, 0)));
    case vtINT32: return IntToStr(static_cast<int32_t>(Long(value, 0)));
    case vtWORD: return FormatText("%02x%02x", Byte(value, 0), Byte(value, 1));
    case vtSTRING:
    case vtDATE: return value;
    case vtRSSI_RECORD_TYPE_1:
        // The maximum is byte 4 and the minimum byte 3, so the arguments run against the byte
        // order to match the text.
        return FormatText("%d dBm, From %d Max/Min %d/%d", SignedByte(value, 2), Word(value, 0), SignedByte(value, 4),
                          SignedByte(value, 3));
    case vtRSSI_RECORD_TYPE_2: return FormatText("%d dBm, From %d", SignedByte(value, 2), Word(value, 0));
    case vtBYTE: return FormatText("%2x", Byte(value, 0));
    case vtVIRTUAL_ROUTE: return FormatText("%02X:%08X:%04X", Byte(value, 0), Long(value, 1), Word(value, 5));
    case vtSOURCE_ROUTE: return SourceRouteToText(value, status);
    case vtIDENTIFIER_LIST: return IdentifierListToText(value);
    case vtALARM_BITS_1: return AlarmBitsToText(Byte(value, 0));
    case vtRSSI_CALIBRATION_VALUES: return RssiCalibrationToText(value);
    case vtACCESS_1: return IntToStr(Byte(value, 0)) + ":" + value.substr(1, 8);
    case vtPACKET_FILTER_NAME: return FilterNameToText(value);
    case vtPACKET_FILTER_HEADER: return FilterHeaderToText(value);
    case vtPACKET_FILTER_LINES: return FilterLinesToText(value);
    case vtMIXED_STRING:
    case vtPACKET_FILTER_EXTENSION: return Escaped(value);
    default: return ""; // no valid length: never reached
    }
}

// A temporary parameter of the given identifier holding those value bytes.
TKYVParameter PartOfDiagnostics(uint16_t id, const std::string& bytes)
{
    // The part goes through the same setters as any other parameter, so the caller can learn from
    // its status whether the bytes were taken.
    TKYVParameter part;
    part.SetID(id);
    part.SetValueLength(static_cast<int>(bytes.size()));
    part.SetRawValue(bytes);
    return part;
}

} // namespace

std::string TKYVParameter::GetValue()
{
    // Must come first: the converters index the bytes without checking the size themselves.
    if (!IsValidLength())
        return "";
    const TKYVValueType type = LookUpType();
    const std::string text =
        GetChoiceText(type == vtDIAGNOSTICS_MESSAGE_1 ? DiagnosticsToText() : BytesToText(type, Value, Status));
    // Status is read after the conversion because SourceRouteToText may have just set it. Nothing
    // here resets it, so an error that was already present also gives an empty text.
    return Status == psNoError ? text : "";
}

std::string TKYVParameter::DiagnosticsToText()
{
    // The six bytes are cut into 0 to 2, 3 to 4 and 5, and each piece is shown as a parameter of
    // its own, with the text its own identifier gives it.
    TKYVParameter rssi = PartOfDiagnostics(RssiId, Value.substr(0, 3));
    TKYVParameter voltage = PartOfDiagnostics(SupplyVoltageId, Value.substr(3, 2));
    TKYVParameter alarms = PartOfDiagnostics(AlarmStatusId, Value.substr(5, 1));
    // One refused part empties the whole message, but the status of this parameter stays as it
    // was.
    if (rssi.GetStatus() != psNoError || voltage.GetStatus() != psNoError || alarms.GetStatus() != psNoError)
        return "";
    return rssi.GetValue() + ", " + voltage.GetValue() + ", " + alarms.GetValue();
}

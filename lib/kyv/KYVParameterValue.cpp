// Value bytes to text and back, by value type.
#include "KYVParameter.h"

#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KYVParameterText.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr int kRssiCalibrationPairs = 42;
constexpr int kMaxSourceRouteHops = 16;
constexpr size_t kFilterNameBytes = 32;
constexpr int kFilterLines = 10;
constexpr size_t kFilterLineBytes = 4;
constexpr uint8_t kEscapeEveryByte = 4;

[[noreturn]] void RaiseSetValue(const std::string& what)
{
    throw Exception("TKYVParameter::SetValue(): " + what);
}

// ---- reading value bytes ----

uint8_t Byte(const std::string& value, size_t index) { return static_cast<uint8_t>(value[index]); }
int8_t SignedByte(const std::string& value, size_t index) { return static_cast<int8_t>(value[index]); }

uint16_t Word(const std::string& value, size_t index)
{
    return MakeWord(Byte(value, index), Byte(value, index + 1));
}

uint32_t Long(const std::string& value, size_t index)
{
    return MakeLong(Byte(value, index), Byte(value, index + 1), Byte(value, index + 2), Byte(value, index + 3));
}

std::string Escaped(const std::string& bytes) { return TiraxBase::EncodeEscapedText(bytes, kEscapeEveryByte, ""); }

// ---- writing value bytes ----

std::string Bytes1(uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }
std::string Bytes2(uint32_t value) { return Bytes1(value >> 8) + Bytes1(value); }
std::string Bytes4(uint32_t value) { return Bytes2(value >> 16) + Bytes2(value); }

// Exactly `length` bytes: cut, or filled up with zero bytes.
std::string Fitted(const std::string& bytes, size_t length)
{
    std::string result = bytes.substr(0, length);
    result.resize(length, '\0');
    return result;
}

// ---- bytes to text ----

std::string SourceRouteToText(const std::string& value, uint8_t& status)
{
    if (value.size() < 5)
        return "";
    const int hops = Byte(value, 4);
    if (value.size() != static_cast<size_t>(5 + 2 * hops) || hops > kMaxSourceRouteHops) {
        status = psIncorrectLength;
        return "";
    }
    std::string text;
    for (int hop = 0; hop < hops; ++hop)
        text += (hop > 0 ? "," : "") + WordToHexText(Word(value, 5 + 2 * hop));
    return text + ":" + FormatText("%08X", Long(value, 0));
}

std::string IdentifierListToText(const std::string& value)
{
    std::vector<std::string> items;
    for (size_t i = 0; i < value.size(); i += 2) {
        const uint8_t low = i + 1 < value.size() ? Byte(value, i + 1) : 0;
        items.push_back(IdentifierToString(MakeWord(Byte(value, i), low)));
    }
    return ItemsCommaText(items);
}

std::string AlarmBitsToText(uint8_t bits)
{
    std::vector<std::string> items;
    for (const TAlarmBit& alarm : AlarmBits)
        if (bits & alarm.mask)
            items.emplace_back(alarm.text);
    return ItemsCommaText(items);
}

std::string RssiCalibrationToText(const std::string& value)
{
    std::vector<std::string> items;
    for (int i = 0; i < kRssiCalibrationPairs; ++i)
        items.push_back(FormatText("%u=%u", Byte(value, 2 * i), Byte(value, 2 * i + 1)));
    return ItemsCommaText(items);
}

std::string FilterNameToText(const std::string& value)
{
    const std::string name = value.substr(2);
    return FormatText("%hu", Word(value, 0)) + ":" + name.substr(0, name.find('\0'));
}

std::string FilterHeaderToText(const std::string& value)
{
    return ItemsCommaText({FormatText("%hu", Word(value, 0)), FormatText("%hu", Word(value, 2)),
                           FormatText("%04X", Word(value, 4)), IntToStr(SignedByte(value, 6)),
                           IntToStr(Byte(value, 7)), IntToStr(Byte(value, 8)), IntToStr(Byte(value, 9)),
                           Escaped(value.substr(10, 4))});
}

std::string FilterLinesToText(const std::string& value)
{
    std::vector<std::string> items;
    for (int line = 0; line < kFilterLines; ++line)
        items.push_back(Escaped(value.substr(line * kFilterLineBytes, kFilterLineBytes)));
    return ItemsCommaText(items);
}

// The value's text; the caller has checked that the value length suits the type.
std::string BytesToText(TKYVValueType type, const std::string& value, uint8_t& status)
{
    switch (type) {
    case vtUINT8: return IntToStr(Byte(value, 0));
    case vtUINT16: return IntToStr(Word(value, 0));
    case vtUINT32: return IntToStr(Long(value, 0));
    case vtBOOLEAN: return Byte(value, 0) == 1 ? "1" : "0";
    case vtINT8: return IntToStr(SignedByte(value, 0));
    case vtINT16: return IntToStr(static_cast<int16_t>(Word(value, 0)));
    case vtINT32: return IntToStr(static_cast<int32_t>(Long(value, 0)));
    case vtWORD: return FormatText("%02x%02x", Byte(value, 0), Byte(value, 1));
    case vtSTRING:
    case vtDATE: return value;
    case vtRSSI_RECORD_TYPE_1:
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

// ---- text to bytes ----

std::string IntegerInRange(const std::string& text, int fallback, int low, int high, std::string (*bytes)(uint32_t))
{
    int32_t number = StrToIntDef(text, fallback);
    if (number < low || number > high)
        number = 0;
    return bytes(static_cast<uint32_t>(number));
}

std::string TextToUInt32(const std::string& text)
{
    double unused = 0;
    const std::string number = TryStrToFloat(text, unused) ? text : "0";
    unsigned int value = 0;
    if (std::sscanf(number.c_str(), "%u", &value) != 1)
        value = 0;
    return Bytes4(value);
}

std::string TextToBoolean(const std::string& text)
{
    int32_t number = 0;
    const bool isOne = (TryStrToInt(text, number) && number == 1) || text == "true" || text == "TRUE" || text == "True";
    return Bytes1(isOne ? 1 : 0);
}

std::string TextToInt32(const std::string& text)
{
    int value = 0;
    if (std::sscanf(text.c_str(), "%i", &value) != 1)
        value = 0;
    return Bytes4(static_cast<uint32_t>(value));
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A text with only one two-digit number gives that byte and a zero byte.
std::string TextToWord(const std::string& text)
{
    if (text.empty() || !IsHexDigit(text[0]))
        return std::string(2, '\0');
    unsigned int high = 0;
    unsigned int low = 0;
    if (std::sscanf(text.c_str(), "%2x%2x", &high, &low) < 2)
        low = 0;
    return Bytes1(high) + Bytes1(low);
}

std::string TextToRssiRecord1(const std::string& text)
{
    int level = 0;
    int from = 0;
    int maximum = 0;
    int minimum = 0;
    const int read = std::sscanf(text.c_str(), "%i dBm, From %d Max/Min %i/%i", &level, &from, &maximum, &minimum);
    if (read < 1)
        return std::string(5, '\0');
    return Bytes2(read >= 2 ? static_cast<uint32_t>(from) : 0xFFFF) + Bytes1(static_cast<uint32_t>(level)) +
           Bytes1(read >= 4 ? static_cast<uint32_t>(minimum) : 0) +
           Bytes1(read >= 3 ? static_cast<uint32_t>(maximum) : 0);
}

std::string TextToRssiRecord2(const std::string& text)
{
    int level = 0;
    int from = 0;
    const int read = std::sscanf(text.c_str(), "%d dBm, From %d", &level, &from);
    if (read < 1)
        return std::string(3, '\0');
    const size_t unit = text.find("dBm");
    level = unit == std::string::npos ? 0 : StrToIntDef(Trim(text.substr(0, unit)), 0);
    return Bytes2(read >= 2 ? static_cast<uint32_t>(from) : 0xFFFF) + Bytes1(static_cast<uint32_t>(level));
}

std::string TextToByte(const std::string& text)
{
    uint32_t value = 0;
    try {
        value = TiraxBase::StringHexToInt(Trim(text));
    } catch (const Exception&) {
        value = 0;
    }
    return Bytes1(value < 256 ? value : 0);
}

std::string TextToVirtualRoute(const std::string& text)
{
    const TStringList pieces = SplitPieces(':', text);
    if (pieces.Count() != 3)
        return std::string(7, '\0');
    std::string bytes = Bytes1(TiraxBase::StringHexToInt(pieces[0]));
    bytes += Bytes4(TiraxBase::StringHexToInt(pieces[1]));
    return bytes + Bytes2(TiraxBase::StringHexToInt(pieces[2]));
}

// Reads one route item into its hop slot and the address; raises for a part that is not hex.
void ReadSourceRouteItem(const std::string& item, uint16_t& hop, uint32_t& address)
{
    const size_t colon = item.find(':');
    if (colon == 4) {
        hop = static_cast<uint16_t>(TiraxBase::StringHexToInt(item.substr(0, 4)));
        address = TiraxBase::StringHexToInt(item.substr(5, 8));
    } else if (colon == 0) {
        address = TiraxBase::StringHexToInt(item.substr(1, 8));
    } else {
        hop = static_cast<uint16_t>(TiraxBase::StringHexToInt(item));
    }
}

std::string TextToSourceRoute(const std::string& text)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() == 0)
        return "";
    if (items.Count() > kMaxSourceRouteHops)
        RaiseSetValue(FormatText("Too many source route hops: %d, at most %d", items.Count(), kMaxSourceRouteHops));
    uint32_t address = 0;
    std::string hops;
    try {
        for (const std::string& item : items) {
            uint16_t hop = 0;
            ReadSourceRouteItem(item, hop, address);
            hops += Bytes2(hop);
        }
    } catch (const Exception&) {
        return std::string(5, '\0');
    }
    return Bytes4(address) + Bytes1(static_cast<uint32_t>(items.Count())) + hops;
}

std::string TextToIdentifierList(const std::string& text)
{
    std::string bytes;
    for (const std::string& item : CommaTextItems(text)) {
        uint16_t id = 0;
        if (!TryReadIdentifierText(item, id))
            break;
        bytes += Bytes2(id);
    }
    return bytes;
}

std::string TextToAlarmBits(const std::string& text)
{
    uint8_t bits = 0;
    for (const TAlarmBit& alarm : AlarmBits)
        if (text.find(alarm.text) != std::string::npos)
            bits |= alarm.mask;
    return Bytes1(bits);
}

// A pair outside its ranges leaves its two bytes 0.
std::string TextToRssiCalibration(const std::string& text)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() != kRssiCalibrationPairs)
        return "";
    std::string bytes(2 * kRssiCalibrationPairs, '\0');
    for (int i = 0; i < kRssiCalibrationPairs; ++i) {
        const std::string name = items.Names(i);
        const int index = StrToIntDef(name, 0);
        const int value = StrToIntDef(items.Values(name), 0);
        if (index >= 0 && index <= 179 && value >= 0 && value <= 255) {
            bytes[2 * i] = static_cast<char>(index);
            bytes[2 * i + 1] = static_cast<char>(value);
        }
    }
    return bytes;
}

std::string TextToAccess(const std::string& text)
{
    if (text.size() != 10 || text[1] != ':')
        return "xxxxxxxx";
    return Bytes1(static_cast<uint32_t>(StrToIntDef(text.substr(0, 1), 0))) + text.substr(2, 8);
}

std::string TextToFilterName(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return "";
    const int32_t number = StrToInt(text.substr(0, colon));
    const std::string name = text.substr(colon + 1);
    if (name.size() > kFilterNameBytes)
        RaiseSetValue(FormatText("Packet filter name too long: %zu bytes, at most %zu", name.size(), kFilterNameBytes));
    return Bytes2(static_cast<uint32_t>(number)) + Fitted(name, kFilterNameBytes);
}

// An end-character item that decodes to fewer than 4 bytes is filled up with zero bytes.
std::string TextToFilterHeader(const std::string& text)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() != 8)
        return "";
    std::string bytes = Bytes2(static_cast<uint32_t>(StrToInt(items[0])));
    bytes += Bytes2(static_cast<uint32_t>(StrToInt(items[1])));
    bytes += Bytes2(TiraxBase::StringHexToInt(items[2]));
    for (size_t item = 3; item < 7; ++item)
        bytes += Bytes1(static_cast<uint32_t>(StrToInt(items[item])));
    return bytes + Fitted(TiraxBase::DecodeEscapedText(items[7]), 4);
}

// A line that decodes to fewer than 4 bytes is filled up with zero bytes.
std::string TextToFilterLines(const std::string& text)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() > kFilterLines)
        RaiseSetValue(FormatText("Too many packet filter lines: %d, at most %d", items.Count(), kFilterLines));
    std::string bytes;
    for (const std::string& item : items)
        bytes += Fitted(TiraxBase::DecodeEscapedText(item), kFilterLineBytes);
    return Fitted(bytes, kFilterLines * kFilterLineBytes);
}

// A temporary parameter of the given identifier holding those value bytes.
TKYVParameter PartOfDiagnostics(uint16_t id, const std::string& bytes)
{
    TKYVParameter part;
    part.SetID(id);
    part.SetValueLength(static_cast<int>(bytes.size()));
    part.SetRawValue(bytes);
    return part;
}

} // namespace

std::string TKYVParameter::GetValue()
{
    if (!IsValidLength())
        return "";
    const TKYVValueType type = LookUpType();
    const std::string text =
        GetChoiceText(type == vtDIAGNOSTICS_MESSAGE_1 ? DiagnosticsToText() : BytesToText(type, Value, Status));
    return Status == psNoError ? text : "";
}

std::string TKYVParameter::DiagnosticsToText()
{
    TKYVParameter rssi = PartOfDiagnostics(RssiId, Value.substr(0, 3));
    TKYVParameter voltage = PartOfDiagnostics(SupplyVoltageId, Value.substr(3, 2));
    TKYVParameter alarms = PartOfDiagnostics(AlarmStatusId, Value.substr(5, 1));
    if (rssi.GetStatus() != psNoError || voltage.GetStatus() != psNoError || alarms.GetStatus() != psNoError)
        return "";
    return rssi.GetValue() + ", " + voltage.GetValue() + ", " + alarms.GetValue();
}

void TKYVParameter::SetValue(const std::string& text)
{
    Value.clear();
    SetValueLength(0);
    Status = psNoError;
    const std::string valueText = ChoiceValueOf(text);
    StoreValue(TextToValue(LookUpType(), valueText));
}

void TKYVParameter::StoreValue(const std::string& bytes)
{
    if (bytes.size() > static_cast<size_t>(MaxValueLength))
        RaiseSetValue(FormatText("Value of %s too long: %zu bytes, at most %d", GetIDText().c_str(), bytes.size(),
                                 MaxValueLength));
    Value = bytes;
    SetValueLength(static_cast<int>(bytes.size()));
}

std::string TKYVParameter::TextToValue(TKYVValueType type, const std::string& text)
{
    switch (type) {
    case vtUINT8: return IntegerInRange(text, 0, 0, 255, Bytes1);
    case vtUINT16: return IntegerInRange(text, 0, 0, 65535, Bytes2);
    case vtUINT32: return TextToUInt32(text);
    case vtBOOLEAN: return TextToBoolean(text);
    case vtINT8: return IntegerInRange(text, -1, -128, 127, Bytes1);
    case vtINT16: return IntegerInRange(text, -1, -32768, 32767, Bytes2);
    case vtINT32: return TextToInt32(text);
    case vtWORD: return TextToWord(text);
    case vtSTRING: return text;
    case vtRSSI_RECORD_TYPE_1: return TextToRssiRecord1(text);
    case vtRSSI_RECORD_TYPE_2: return TextToRssiRecord2(text);
    case vtBYTE: return TextToByte(text);
    case vtVIRTUAL_ROUTE: return TextToVirtualRoute(text);
    case vtSOURCE_ROUTE: return TextToSourceRoute(text);
    case vtIDENTIFIER_LIST: return TextToIdentifierList(text);
    case vtDATE: return IsDateText(text) ? text : "00000000";
    case vtALARM_BITS_1: return TextToAlarmBits(text);
    case vtDIAGNOSTICS_MESSAGE_1: return TextToDiagnostics(text);
    case vtRSSI_CALIBRATION_VALUES: return TextToRssiCalibration(text);
    case vtACCESS_1: return TextToAccess(text);
    case vtPACKET_FILTER_NAME: return TextToFilterName(text);
    case vtPACKET_FILTER_HEADER: return TextToFilterHeader(text);
    case vtPACKET_FILTER_LINES: return TextToFilterLines(text);
    // The value, not the text, must fit: every byte is written as three characters.
    case vtMIXED_STRING:
    case vtPACKET_FILTER_EXTENSION: return TiraxBase::DecodeEscapedText(text);
    default: return ""; // NONE, UINT64, DATETIME have no text form
    }
}

std::string TKYVParameter::TextToDiagnostics(const std::string& text)
{
    const TStringList pieces = SplitPieces(',', text);
    if (pieces.Count() < 4)
        return "";
    std::string alarmText = pieces[3];
    for (int piece = 4; piece < pieces.Count(); ++piece)
        alarmText += "," + pieces[piece];
    TKYVParameter rssi, voltage, alarms;
    rssi.SetID(RssiId);
    voltage.SetID(SupplyVoltageId);
    alarms.SetID(AlarmStatusId);
    rssi.SetValue(pieces[0] + "," + pieces[1]);
    voltage.SetValue(pieces[2]);
    alarms.SetValue(alarmText);
    return rssi.GetRawValue() + voltage.GetRawValue() + alarms.GetRawValue();
}

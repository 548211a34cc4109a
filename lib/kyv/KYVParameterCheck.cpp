// The strict check of a value text: would SetValue take it exactly, without a fallback or a cut?
#include "KYVParameter.h"

#include "KYVParameterText.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

namespace {

// Returns false so that a check can give its reason and refuse in one statement. It overwrites
// earlier words, so the outermost check that calls it decides the message.
bool Fail(std::string& problem, const std::string& why)
{
    problem = why;
    return false;
}

// Takes 64-bit arguments so that the limits of signed and unsigned 32-bit types compare without
// wrapping.
bool IsInRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

std::string RangeText(int64_t low, int64_t high)
{
    return "an integer from " + IntToStr(low) + " to " + IntToStr(high);
}

// The text is read into a signed 32-bit number, so the limits must lie within that range; larger
// unsigned values go through CheckUInt32.
bool CheckInteger(const std::string& text, int64_t low, int64_t high, std::string& problem)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value) || !IsInRange(value, low, high))
        return Fail(problem, "not " + RangeText(low, high));
    return true;
}

bool IsDecimalDigits(const std::string& text)
{
    if (text.empty())
        return false;
    // The cast matters: isdigit is undefined for a negative char, which bytes above 127 can be.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool CheckUInt32(const std::string& text, std::string& problem)
{
    // The order protects std::stoull, which raises on text without a number and on overflow. By
    // then there are one to ten digits, which always fit 64 bits. "4294967295" passes and
    // "4294967296" does not.
    if (!IsDecimalDigits(text) || text.size() > 10 || std::stoull(text) > std::numeric_limits<uint32_t>::max())
        return Fail(problem, "not " + RangeText(0, std::numeric_limits<uint32_t>::max()));
    return true;
}

// As the C library's "%i" reads it: decimal, 0x hexadecimal or 0 octal, all of the text.
bool CheckInt32(const std::string& text, std::string& problem)
{
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    // The end pointer stops at the first character not read, so "12a" and a trailing blank are
    // refused. A leading blank is skipped by strtoll and passes.
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() ||
        !IsInRange(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
        return Fail(problem,
                    "not " + RangeText(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

// The words are accepted in three spellings each, so "tRUE" is refused; a number must be exactly 0
// or 1.
bool CheckBoolean(const std::string& text, std::string& problem)
{
    static const std::set<std::string> words = {"true", "TRUE", "True", "false", "FALSE", "False"};
    int32_t value = 0;
    if ((TryStrToInt(text, value) && (value == 0 || value == 1)) || words.count(text) > 0)
        return true;
    return Fail(problem, "not 0, 1, True or False");
}

// Hexadecimal digits only, at least one, with a value up to maximum.
bool IsHexNumber(const std::string& text, uint32_t maximum)
{
    if (text.empty() || !TiraxBase::IsHexString(text))
        return false;
    // Leading zeros are left out of the digit count, and a text of zeros counts as none.
    // "0000000FF" has two significant digits and can pass, while "100000000" has nine and is
    // refused before the conversion to a number.
    const size_t firstSignificant = text.find_first_not_of('0');
    const size_t digits = firstSignificant == std::string::npos ? 0 : text.size() - firstSignificant;
    return digits <= 8 && TiraxBase::StringHexToInt(text) <= maximum;
}

bool CheckHex(const std::string& text, uint32_t maximum, std::string& problem)
{
    if (!IsHexNumber(text, maximum))
        return Fail(problem, "not a hexadecimal number up to " + IntToHex(maximum, 1));
    return true;
}

// The width is part of the form: "0A1F" passes, "A1F" does not.
bool CheckWord(const std::string& text, std::string& problem)
{
    if (text.size() != 4 || !IsHexNumber(text, 0xFFFF))
        return Fail(problem, "not four hexadecimal digits");
    return true;
}

bool CheckLength(size_t length, size_t maximum, std::string& problem)
{
    if (length > maximum)
        return Fail(problem, "too long: " + IntToStr(static_cast<int64_t>(length)) + " bytes, at most " +
                                 IntToStr(static_cast<int64_t>(maximum)));
    return true;
}

bool IsRssiLevel(int level) { return IsInRange(level, -128, 127); }
bool IsAddress(int address) { return IsInRange(address, 0, 0xFFFF); }

bool CheckRssiRecord1(const std::string& text, std::string& problem)
{
    // consumed starts at -1 and is set by %n only when everything before it has matched. %n does
    // not add to the count sscanf returns, so a full match reads 4.
    int level = 0, from = 0, maximum = 0, minimum = 0, consumed = -1;
    const int read =
        std::sscanf(text.c_str(), "%i dBm, From %d Max/Min %i/%i%n", &level, &from, &maximum, &minimum, &consumed);
    // Comparing consumed with the text's size refuses anything after the last number, which sscanf
    // alone would ignore.
    if (read != 4 || consumed != static_cast<int>(text.size()) || !IsRssiLevel(level) || !IsAddress(from) ||
        !IsRssiLevel(maximum) || !IsRssiLevel(minimum))
        return Fail(problem, "not of the form \"-75 dBm, From 7 Max/Min -60/-90\" (levels -128 to 127)");
    return true;
}

// "-75 dBm, From 7" reads two numbers and consumes all 15 characters. With " x" added, consumed is
// still 15 but the size is 17, so the text is refused.
bool CheckRssiRecord2(const std::string& text, std::string& problem)
{
    int level = 0, from = 0, consumed = -1;
    const int read = std::sscanf(text.c_str(), "%d dBm, From %d%n", &level, &from, &consumed);
    if (read != 2 || consumed != static_cast<int>(text.size()) || !IsRssiLevel(level) || !IsAddress(from))
        return Fail(problem, "not of the form \"-75 dBm, From 7\" (level -128 to 127)");
    return true;
}

bool CheckVirtualRoute(const std::string& text, std::string& problem)
{
    // The pieces are bounded by value, 8, 32 and 16 bits, and not by width, so "1:2A:5" passes as
    // well as the padded form.
    const TStringList pieces = SplitPieces(':', text);
    if (pieces.Count() != 3 || !IsHexNumber(pieces[0], 0xFF) || !IsHexNumber(pieces[1], 0xFFFFFFFF) ||
        !IsHexNumber(pieces[2], 0xFFFF))
        return Fail(problem, "not of the form \"01:0000002A:0005\"");
    return true;
}

// One item of a route: a hop, a hop with ":" and the address, or ":" and the address.
bool IsSourceRouteItem(const std::string& item, int& addresses)
{
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
        return IsHexNumber(item, 0xFFFF);
    const std::string address = item.substr(colon + 1);
    // Counted across all items through the reference, so that CheckSourceRoute can refuse a second
    // address.
    ++addresses;
    if (address.size() > 8 || !IsHexNumber(address, 0xFFFFFFFF))
        return false;
    // A hop before an address must have exactly four digits: "0001:2A" and ":2A" pass, "1:2A" does
    // not. A hop standing alone may be shorter.
    return colon == 0 || (colon == 4 && IsHexNumber(item.substr(0, 4), 0xFFFF));
}

bool CheckSourceRoute(const std::string& text, std::string& problem)
{
    const TStringList items = CommaTextItems(text);
    // Tested before the items are looked at, so a route that is too long is reported as such even
    // when it also holds a bad hop.
    if (items.Count() > 16)
        return Fail(problem, "more than 16 hops");
    int addresses = 0;
    for (const std::string& item : items)
        if (!IsSourceRouteItem(item, addresses))
            return Fail(problem, "\"" + item + "\" is not a hop (up to four hexadecimal digits) or hop:address");
    // Only the number of addresses is limited here; which item carries the address is not checked.
    if (addresses > 1)
        return Fail(problem, "more than one address");
    return true;
}

bool CheckIdentifierList(const std::string& text, std::string& problem)
{
    const TStringList items = CommaTextItems(text);
    for (const std::string& item : items) {
        uint16_t id = 0;
        // The number after the point is read again to check its range; the default of -1 turns an
        // unreadable one into a refusal. "1.4095" passes, "1.4096" does not.
        if (!TryReadIdentifierText(item, id) || !IsInRange(StrToIntDef(item.substr(2), -1), 0, 4095))
            return Fail(problem, "\"" + item + "\" is not an identifier from 0.0 to 9.4095");
    }
    // Each identifier takes two bytes, so the limit of 253 bytes allows 126 of them.
    return CheckLength(2 * static_cast<size_t>(items.Count()), TKYVParameter::MaxValueLength, problem);
}

// The digit test comes first, so IsDateText sees only texts made of digits.
bool CheckDate(const std::string& text, std::string& problem)
{
    if (!IsDecimalDigits(text) || !IsDateText(text))
        return Fail(problem, "not a date DDMMYYYY");
    return true;
}

// Only the alarm texts, separated by commas, blanks or quotes.
bool CheckAlarmBits(const std::string& text, std::string& problem)
{
    // Works on a copy in which each known alarm text is replaced by a comma; whatever remains
    // besides separators is unknown. An empty text leaves nothing and passes.
    std::string rest = text;
    for (const TAlarmBit& alarm : AlarmBits)
        for (size_t found = rest.find(alarm.text); found != std::string::npos; found = rest.find(alarm.text))
            rest.replace(found, std::string(alarm.text).size(), ",");
    if (rest.find_first_not_of(", \"") != std::string::npos)
        return Fail(problem, "not a list of SWR Alarm, WakeUp Alarm and PA Temp Alarm");
    return true;
}

bool CheckRssiCalibration(const std::string& text, std::string& problem)
{
    const TStringList items = CommaTextItems(text);
    // The count must be exact: a partial list is refused even when each item in it is good.
    if (items.Count() != 42)
        return Fail(problem, "not 42 items index=value");
    std::set<std::string> names;
    for (const std::string& item : items) {
        const size_t equals = item.find('=');
        int32_t index = 0, value = 0;
        // The insertion stands last, so an index is recorded only after its item has passed the
        // other tests. It fails when the same index text came before: "5=10" is refused after
        // "5=12".
        if (equals == std::string::npos || !TryStrToInt(item.substr(0, equals), index) ||
            !TryStrToInt(item.substr(equals + 1), value) || !IsInRange(index, 0, 179) || !IsInRange(value, 0, 255) ||
            !names.insert(UpperCase(item.substr(0, equals))).second)
            return Fail(problem, "\"" + item + "\" is not index=value with a new index 0-179 and value 0-255");
    }
    return true;
}

bool CheckAccess(const std::string& text, std::string& problem)
{
    // "3:ABCDEFGH" has the form. The size is tested first, which makes the two indexed characters
    // certain to exist; the eight after the colon are not looked at.
    if (text.size() != 10 || text[1] != ':' || !std::isdigit(static_cast<unsigned char>(text[0])))
        return Fail(problem, "not a digit, \":\" and eight characters");
    return true;
}

bool CheckFilterName(const std::string& text, std::string& problem)
{
    const size_t colon = text.find(':');
    // A bad number ends with the message about the whole form, which replaces the one CheckInteger
    // wrote.
    if (colon == std::string::npos || !CheckInteger(text.substr(0, colon), 0, 0xFFFF, problem))
        return Fail(problem, "not of the form number:name (number 0-65535)");
    // The name starts after the first colon and may hold more of them: in "12:a:b" it is "a:b", 6
    // - 2 - 1 = 3 bytes.
    return CheckLength(text.size() - colon - 1, 32, problem);
}

bool IsFourEscapedBytes(const std::string& item) { return TiraxBase::DecodeEscapedText(item).size() == 4; }

bool CheckFilterHeader(const std::string& text, std::string& problem)
{
    const TStringList items = CommaTextItems(text);
    // The count is tested first because the later tests index items 0 to 7. The fourth item is a
    // signed byte, the three after it unsigned.
    if (items.Count() != 8 || !CheckInteger(items[0], 0, 0xFFFF, problem) ||
        !CheckInteger(items[1], 0, 0xFFFF, problem) || !IsHexNumber(items[2], 0xFFFF) || !CheckInteger(items[3], -128, 127, problem) ||
        !CheckInteger(items[4], 0, 255, problem) || !CheckInteger(items[5], 0, 255, problem) ||
        !CheckInteger(items[6], 0, 255, problem) || !IsFourEscapedBytes(items[7]))
        return Fail(problem, "not 8 items: two numbers, a hexadecimal number, four byte numbers and 4 escaped bytes");
    return true;
}

// With at most 10 lines of 4 bytes, an accepted text stands for no more than 40 bytes.
bool CheckFilterLines(const std::string& text, std::string& problem)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() > 10)
        return Fail(problem, "more than 10 lines");
    for (const std::string& item : items)
        if (!IsFourEscapedBytes(item))
            return Fail(problem, "\"" + item + "\" is not 4 escaped bytes");
    return true;
}

// Exactly the ten extension bytes a filter slot holds, each written as a backslash and two
// hexadecimal digits.
bool CheckFilterExtension(const std::string& text, std::string& problem)
{
    // Counts the bytes after decoding, not the characters typed, since an escape takes several
    // characters for one byte.
    const size_t length = TiraxBase::DecodeEscapedText(text).size();
    if (length != 10)
        return Fail(problem, IntToStr(static_cast<int64_t>(length)) + " bytes, a filter extension holds 10");
    return true;
}

// Expects a text already turned from a choice description into its value. BYTE alone is trimmed
// here; for the other types surrounding blanks are left to the type's own check.
bool CheckByType(TKYVValueType type, const std::string& text, std::string& problem)
{
    switch (type) {
    case vtUINT8: return CheckInteger(text, 0, 255, problem);
    case vtUINT16: return CheckInteger(text, 0, 65535, problem);
    case vtUINT32: return CheckUInt32(text, problem);
    case vtBOOLEAN: return CheckBoolean(text, problem);
    case vtINT8: return CheckInteger(text, -128, 127, problem);
    case vtINT16: return CheckInteger(text, -32768, 32767, problem);
    case vtINT32: return CheckInt32(text, problem);
    case vtWORD: return CheckWord(text, problem);
    case vtSTRING: return CheckLength(text.size(), TKYVParameter::MaxValueLength, problem);
    case vtRSSI_RECORD_TYPE_1: return CheckRssiRecord1(text, problem);
    case vtRSSI_RECORD_TYPE_2: return CheckRssiRecord2(text, problem);
    case vtBYTE: return CheckHex(Trim(text), 0xFF, problem);
    case vtVIRTUAL_ROUTE: return CheckVirtualRoute(text, problem);
    case vtSOURCE_ROUTE: return CheckSourceRoute(text, problem);
    case vtIDENTIFIER_LIST: return CheckIdentifierList(text, problem);
    case vtDATE: return CheckDate(text, problem);
    case vtALARM_BITS_1: return CheckAlarmBits(text, problem);
    case vtRSSI_CALIBRATION_VALUES: return CheckRssiCalibration(text, problem);
    case vtACCESS_1: return CheckAccess(text, problem);
    case vtPACKET_FILTER_NAME: return CheckFilterName(text, problem);
    case vtPACKET_FILTER_HEADER: return CheckFilterHeader(text, problem);
    case vtPACKET_FILTER_LINES: return CheckFilterLines(text, problem);
    case vtMIXED_STRING:
        // The limit applies to the decoded bytes, so the escaped text itself may be longer than
        // 253 characters.
        return CheckLength(TiraxBase::DecodeEscapedText(text).size(), TKYVParameter::MaxValueLength, problem);
    case vtPACKET_FILTER_EXTENSION: return CheckFilterExtension(text, problem);
    // A type not listed above is refused, so a new value type fails this check until it gets a
    // case.
    default: return Fail(problem, "the type " + ValueTypeName(type) + " has no text form");
    }
}

} // namespace

bool TKYVParameter::IsExactValueText(const std::string& text, std::string* problem)
{
    std::string why;
    bool exact = false;
    UpdateChoices();
    const TKYVValueType type = LookUpType();
    if (!IsDefinedId()) {
        why = "Unknown ID";
    } else if (ChoiceDescriptions.Count() > 0 && ChoiceDescriptions.IndexOf(text) < 0 &&
               ChoiceValues.IndexOf(text) < 0) {
        why = "not one of the choices " + ChoiceDescriptions.CommaText();
    } else {
        // With the built-in choices of 1.516, "Even" becomes "1" here, and that is what the type's
        // check judges.
        const std::string valueText = ChoiceValueOf(text);
        exact = type == vtDIAGNOSTICS_MESSAGE_1 ? IsExactDiagnosticsText(valueText, why)
                                                : CheckByType(type, valueText, why);
    }
    // Written on success too, where it becomes empty, so a caller's old message does not linger.
    if (problem)
        *problem = why;
    return exact;
}

bool TKYVParameter::IsExactDiagnosticsText(const std::string& text, std::string& problem)
{
    // The RSSI text holds a comma of its own, so it spans two pieces: "-75 dBm, From 7" splits
    // after "dBm". The third piece is the voltage and the rest are alarms, hence at least four.
    const TStringList pieces = SplitPieces(',', text);
    if (pieces.Count() < 4)
        return Fail(problem, "not of the form \"RSSI, voltage, alarms\"");
    std::string alarmText = pieces[3];
    // Alarm texts are separated by commas as well, so the remaining pieces are joined again into
    // one list.
    for (int piece = 4; piece < pieces.Count(); ++piece)
        alarmText += "," + pieces[piece];
    const std::pair<uint16_t, std::string> parts[] = {
        {RssiId, pieces[0] + "," + pieces[1]}, {SupplyVoltageId, Trim(pieces[2])}, {AlarmStatusId, Trim(alarmText)}};
    for (const auto& [id, partText] : parts) {
        // Each part is judged as a parameter of its own, by its identifier's type and choices. The
        // first one that fails ends the check.
        TKYVParameter part;
        part.SetID(id);
        // The part's reason lands in problem and is then given the part's identifier in front,
        // which tells the user which of the three is wrong.
        if (!part.IsExactValueText(partText, &problem))
            return Fail(problem, part.GetIDText() + " " + problem);
    }
    return true;
}

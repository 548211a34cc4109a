// Value texts read into value bytes by value type. SetValue stores what a reading gives; the
// strict check is the same reading without storing, and a text is exact when the reading took it
// as it stands: no fallback bytes, nothing cut, no number out of its range.
#include "KYVParameter.h"

#include "Exception.h"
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

// A filter name takes this many bytes in the value whatever its length, so with the two number
// bytes in front TextToFilterName gives 34 bytes.
constexpr size_t kFilterNameBytes = 32;

[[noreturn]] void RaiseSetValue(const std::string& what)
{
    throw Exception("TKYVParameter::SetValue(): " + what);
}

std::string TooLongText(size_t length, size_t maximum)
{
    return "too long: " + IntToStr(static_cast<int64_t>(length)) + " bytes, at most " +
           IntToStr(static_cast<int64_t>(maximum));
}

std::string RangeText(int64_t low, int64_t high)
{
    return "not an integer from " + IntToStr(low) + " to " + IntToStr(high);
}

// The parameters are 64 bits wide so that an int, a long long and the limits of uint32_t can be
// compared without narrowing or a change of sign.
bool IsInRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }


// Hexadecimal digits only, at least one, with a value up to maximum.
bool IsHexNumber(const std::string& text, uint32_t maximum)
{
    if (text.empty() || !TiraxBase::IsHexString(text))
        return false;
    // Leading zeros do not count, so "0000000012" has two digits and a text of zeros has none. The
    // digit count is tested before the conversion, which therefore runs only for a value that fits
    // 32 bits.
    const size_t firstSignificant = text.find_first_not_of('0');
    const size_t digits = firstSignificant == std::string::npos ? 0 : text.size() - firstSignificant;
    return digits <= 8 && TiraxBase::StringHexToInt(text) <= maximum;
}

bool IsIntegerInRange(const std::string& text, int64_t low, int64_t high)
{
    // The number is read as int32_t, so bounds wider than that type would have no effect.
    int32_t value = 0;
    return TryStrToInt(text, value) && IsInRange(value, low, high);
}

// ---- writing value bytes ----

std::string Bytes1(uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }
// The high byte comes first: 0x1234 gives 12 34. Higher bits are dropped, so a negative number
// cast to uint32_t gives its two's complement form, -1 being FF FF.
std::string Bytes2(uint32_t value) { return Bytes1(value >> 8) + Bytes1(value); }
std::string Bytes4(uint32_t value) { return Bytes2(value >> 16) + Bytes2(value); }

// Exactly `length` bytes: cut, or filled up with zero bytes.
std::string Fitted(const std::string& bytes, size_t length)
{
    std::string result = bytes.substr(0, length);
    result.resize(length, '\0');
    return result;
}

// ---- text to bytes ----

// A text that is no integer gives fallback; a number outside the range gives 0.
std::string IntegerInRange(const std::string& text, int32_t fallback, int32_t low, int32_t high,
                           std::string (*bytes)(uint32_t), TValueReading& reading)
{
    int32_t number = 0;
    const bool isNumber = TryStrToInt(text, number);
    if (!isNumber)
        number = fallback;
    // isNumber is tested besides the range because the fallback itself can lie in range: "abc" for
    // vtINT8 becomes -1, which the range test alone would take as exact.
    if (!isNumber || !IsInRange(number, low, high))
        reading.Inexact(RangeText(low, high));
    // This comes after the exactness test, since the 0 set here is in range for the types that use
    // this function. For vtINT8 the text "200" gives 00, while "abc" gives FF.
    if (!IsInRange(number, low, high))
        number = 0;
    return bytes(static_cast<uint32_t>(number));
}

std::string TextToUInt32(const std::string& text, TValueReading& reading)
{
    constexpr uint32_t maximum = std::numeric_limits<uint32_t>::max();
    // The order of the tests matters: std::stoull sees only digits, and at most ten of them, which
    // cannot overflow 64 bits. 4294967296 has ten digits and fails on its value; eleven digits
    // fail even when they are leading zeros.
    if (!IsDecimalDigits(text) || text.size() > 10 || std::stoull(text) > maximum)
        reading.Inexact(RangeText(0, maximum));
    double unused = 0;
    // TryStrToFloat decides whether the text counts as a number at all. A text it refuses is
    // stored as 0 even if it begins with digits; one it takes is then read by "%u" up to the first
    // character that is no digit.
    const std::string number = TryStrToFloat(text, unused) ? text : "0";
    unsigned int value = 0;
    if (std::sscanf(number.c_str(), "%u", &value) != 1)
        value = 0;
    return Bytes4(value);
}

std::string TextToBoolean(const std::string& text, TValueReading& reading)
{
    static const std::set<std::string> trueWords = {"true", "TRUE", "True"};
    static const std::set<std::string> falseWords = {"false", "FALSE", "False"};
    // -1 is neither of the two accepted numbers.
    int32_t number = -1;
    const bool isNumber = TryStrToInt(text, number);
    const bool isOne = (isNumber && number == 1) || trueWords.count(text) > 0;
    // The false words matter only for exactness. Any text that is not one of the true forms is
    // stored as 0, so "2" and "tRUE" give 00 and are inexact.
    if (!isOne && !(isNumber && number == 0) && falseWords.count(text) == 0)
        reading.Inexact("not 0, 1, True or False");
    return Bytes1(isOne ? 1 : 0);
}

// As the C library's "%i" reads it: decimal, 0x hexadecimal or 0 octal; exact when that reads
// all of the text.
std::string TextToInt32(const std::string& text, TValueReading& reading)
{
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    // strtoll sets errno on overflow but does not reset it, so a value left by an earlier call
    // would make a good text inexact.
    errno = 0;
    char* end = nullptr;
    // Base 0 follows the same prefixes as "%i", so "010" is 8 and "0x10" is 16. The wider result
    // lets a number such as 3000000000 be seen as out of range.
    const long long whole = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !IsInRange(whole, low, high))
        reading.Inexact(RangeText(low, high));
    int value = 0;
    // The stored value comes from this second reading, which accepts a leading number: "12abc"
    // stores 12 although the check above found it inexact. A text without a leading number stores
    // 0.
    if (std::sscanf(text.c_str(), "%i", &value) != 1)
        value = 0;
    return Bytes4(static_cast<uint32_t>(value));
}

// A text with only one two-digit number gives that byte and a zero byte.
std::string TextToWord(const std::string& text, TValueReading& reading)
{
    if (text.size() != 4 || !IsHexNumber(text, 0xFFFF))
        reading.Inexact("not four hexadecimal digits");
    // Without a hexadecimal digit at the start both bytes are zero, even if digits follow later.
    if (text.empty() || HexDigitValue(text[0]) < 0)
        return std::string(2, '\0');
    unsigned int high = 0;
    unsigned int low = 0;
    // Each byte takes up to two digits: "1234" gives 12 34, while "123" gives 12 03 and is inexact
    // because it does not have four digits.
    if (std::sscanf(text.c_str(), "%2x%2x", &high, &low) < 2)
        low = 0;
    return Bytes1(high) + Bytes1(low);
}

bool IsRssiLevel(int level) { return IsInRange(level, -128, 127); }
// Addresses are stored in two bytes, which sets the upper bound.
bool IsAddress(int address) { return IsInRange(address, 0, 0xFFFF); }

std::string TextToRssiRecord1(const std::string& text, TValueReading& reading)
{
    // consumed stays -1 unless the scan reaches "%n" at the end of the format. Comparing it with
    // the text size thus catches both a scan that stopped early and characters left over; "%n" is
    // not counted in the result of sscanf.
    int level = 0, from = 0, maximum = 0, minimum = 0, consumed = -1;
    const int read =
        std::sscanf(text.c_str(), "%i dBm, From %d Max/Min %i/%i%n", &level, &from, &maximum, &minimum, &consumed);
    if (read != 4 || consumed != static_cast<int>(text.size()) || !IsRssiLevel(level) || !IsAddress(from) ||
        !IsRssiLevel(maximum) || !IsRssiLevel(minimum))
        reading.Inexact("not of the form \"-75 dBm, From 7 Max/Min -60/-90\" (levels -128 to 127)");
    // This covers 0 and also EOF, which is negative and is returned for an empty text.
    if (read < 1)
        return std::string(5, '\0');
    // The value is address, level, minimum, maximum, so the last two are in the opposite order to
    // the text. "-75 dBm, From 7 Max/Min -60/-90" gives 00 07 B5 A6 C4. A missing address becomes
    // FF FF and a missing maximum or minimum 0, so "-75 dBm" gives FF FF B5 00 00.
    return Bytes2(read >= 2 ? static_cast<uint32_t>(from) : 0xFFFF) + Bytes1(static_cast<uint32_t>(level)) +
           Bytes1(read >= 4 ? static_cast<uint32_t>(minimum) : 0) +
           Bytes1(read >= 3 ? static_cast<uint32_t>(maximum) : 0);
}

std::string TextToRssiRecord2(const std::string& text, TValueReading& reading)
{
    int level = 0, from = 0, consumed = -1;
    const int read = std::sscanf(text.c_str(), "%d dBm, From %d%n", &level, &from, &consumed);
    if (read != 2 || consumed != static_cast<int>(text.size()) || !IsRssiLevel(level) || !IsAddress(from))
        reading.Inexact("not of the form \"-75 dBm, From 7\" (level -128 to 127)");
    if (read < 1)
        return std::string(3, '\0');
    const size_t unit = text.find("dBm");
    // The stored level is read again from the text before "dBm", replacing what sscanf found. A
    // bare "-75" therefore stores level 0 with address FF FF, while "-75 dBm, From 7" gives 00 07
    // B5.
    level = unit == std::string::npos ? 0 : StrToIntDef(Trim(text.substr(0, unit)), 0);
    return Bytes2(read >= 2 ? static_cast<uint32_t>(from) : 0xFFFF) + Bytes1(static_cast<uint32_t>(level));
}

std::string TextToByte(const std::string& text, TValueReading& reading)
{
    // Blanks around the number are removed before the check, so they do not make the text inexact.
    const std::string digits = Trim(text);
    if (!IsHexNumber(digits, 0xFF))
        reading.Inexact("not a hexadecimal number up to FF");
    uint32_t value = 0;
    try {
        value = TiraxBase::StringHexToInt(digits);
    } catch (const Exception&) {
        value = 0;
    }
    // A number above FF gives 0 and not its low byte: "1FF" is stored as 00.
    return Bytes1(value < 256 ? value : 0);
}

std::string TextToVirtualRoute(const std::string& text, TValueReading& reading)
{
    const TStringList pieces = SplitPieces(':', text);
    if (pieces.Count() != 3 || !IsHexNumber(pieces[0], 0xFF) || !IsHexNumber(pieces[1], 0xFFFFFFFF) ||
        !IsHexNumber(pieces[2], 0xFFFF))
        reading.Inexact("not of the form \"01:0000002A:0005\"");
    // Any other number of pieces gives seven zero bytes, the same length as a full route.
    if (pieces.Count() != 3)
        return std::string(7, '\0');
    // One, four and two bytes follow each other: "01:0000002A:0005" gives 01 00 00 00 2A 00 05. A
    // piece that is too large keeps its low bytes, and an exception from a conversion passes to
    // the caller.
    std::string bytes = Bytes1(TiraxBase::StringHexToInt(pieces[0]));
    bytes += Bytes4(TiraxBase::StringHexToInt(pieces[1]));
    return bytes + Bytes2(TiraxBase::StringHexToInt(pieces[2]));
}

// One item of a route: a hop, a hop with ":" and the address, or ":" and the address. Reads the
// hop into its slot and the address; raises for a part that is not hexadecimal.
void ReadSourceRouteItem(const std::string& item, uint16_t& hop, uint32_t& address, TValueReading& reading)
{
    const size_t colon = item.find(':');
    // A hop in front of a colon needs exactly four digits, a hop alone may be shorter. The length
    // of the address is tested separately because IsHexNumber skips leading zeros: ":000000002A"
    // would pass as 2A, but only its first eight digits are read below, which give 0.
    const bool exact = colon == std::string::npos
                           ? IsHexNumber(item, 0xFFFF)
                           : (colon == 0 || (colon == 4 && IsHexNumber(item.substr(0, 4), 0xFFFF))) &&
                                 item.size() - colon - 1 <= 8 && IsHexNumber(item.substr(colon + 1), 0xFFFFFFFF);
    if (!exact)
        reading.Inexact("\"" + item + "\" is not a hop (up to four hexadecimal digits) or hop:address");
    if (colon == 4) {
        hop = static_cast<uint16_t>(TiraxBase::StringHexToInt(item.substr(0, 4)));
        address = TiraxBase::StringHexToInt(item.substr(5, 8));
    } else if (colon == 0) {
        address = TiraxBase::StringHexToInt(item.substr(1, 8));
    } else {
        // An item with its colon at another place, such as "12:2A", also comes here and is
        // converted whole, colon included. A hop above FFFF keeps its low 16 bits.
        hop = static_cast<uint16_t>(TiraxBase::StringHexToInt(item));
    }
}

// A text that is only ":" and the address is a route of no hops, as such a value reads.
std::string TextToSourceRoute(const std::string& text, TValueReading& reading)
{
    const TStringList items = CommaTextItems(text);
    // An empty list is stored as no bytes at all, which differs from a route with address 0 and no
    // hops.
    if (items.Count() == 0)
        return "";
    if (items.Count() > MaxSourceRouteHops) {
        reading.Inexact(FormatText("more than %d hops", MaxSourceRouteHops));
        // Too many hops stop the reading instead of being cut. SetValue passes the exception on,
        // while IsExactValueText turns it into a problem text.
        RaiseSetValue(FormatText("Too many source route hops: %d, at most %d", items.Count(), MaxSourceRouteHops));
    }
    // In a longer list an item that is only ":" and an address still takes a place as hop 0.
    const bool onlyAddress = items.Count() == 1 && items[0].starts_with(":");
    // One address serves the whole route, so with several of them the last one read is stored.
    // They are counted for this reason and more than one is inexact.
    uint32_t address = 0;
    int addresses = 0;
    std::string hops;
    try {
        for (const std::string& item : items) {
            uint16_t hop = 0;
            ReadSourceRouteItem(item, hop, address, reading);
            addresses += item.find(':') != std::string::npos ? 1 : 0;
            if (!onlyAddress)
                hops += Bytes2(hop);
        }
    } catch (const Exception&) {
        // One unreadable item drops the hops read before it too; what remains is address 0 and hop
        // count 0.
        return std::string(5, '\0');
    }
    if (addresses > 1)
        reading.Inexact("more than one address");
    // The count byte is the number of two-byte hops. "0001,0002:0000002A" gives 00 00 00 2A, then
    // 02, then 00 01 00 02.
    return Bytes4(address) + Bytes1(static_cast<uint32_t>(hops.size() / 2)) + hops;
}

std::string TextToIdentifierList(const std::string& text, TValueReading& reading)
{
    std::string bytes;
    for (const std::string& item : CommaTextItems(text)) {
        uint16_t id = 0;
        const bool readable = TryReadIdentifierText(item, id);
        // readable must come first, as substr raises for an item shorter than two characters. An
        // item can be readable and still inexact, in which case its two bytes are stored.
        if (!readable || !IsIntegerInRange(item.substr(2), 0, 4095))
            reading.Inexact("\"" + item + "\" is not an identifier from 0.0 to 9.4095");
        // The list ends at the first unreadable item: identifiers before it are kept, and those
        // after it are neither stored nor checked.
        if (!readable)
            break;
        bytes += Bytes2(id);
    }
    return bytes;
}

// "00000000" is the date a modem holds when none was set, so it is taken as it stands.
std::string TextToDate(const std::string& text, TValueReading& reading)
{
    const std::string noDate = "00000000";
    if (text != noDate && (!IsDecimalDigits(text) || !IsDateText(text)))
        reading.Inexact("not a date DDMMYYYY");
    // The value is the date's characters themselves, not numbers made from them.
    return IsDateText(text) ? text : noDate;
}

// Only the alarm texts, separated by commas, blanks or quotes, are exact.
std::string TextToAlarmBits(const std::string& text, TValueReading& reading)
{
    uint8_t bits = 0;
    // Known alarm texts are taken out of this copy, so that whatever is left shows what was not
    // understood. An empty text leaves nothing and is exact, with no bits set.
    std::string rest = text;
    for (const TAlarmBit& alarm : AlarmBits) {
        // The search runs on the unchanged text and finds the alarm anywhere in it, so "no SWR
        // Alarm" sets the bit and is inexact only because of the word "no".
        if (text.find(alarm.text) != std::string::npos)
            bits |= alarm.mask;
        // Each find is replaced by a comma instead of being erased, so the characters on either
        // side cannot join into another alarm text.
        for (size_t found = rest.find(alarm.text); found != std::string::npos; found = rest.find(alarm.text))
            rest.replace(found, std::string(alarm.text).size(), ",");
    }
    if (rest.find_first_not_of(", \"") != std::string::npos)
        reading.Inexact("not a list of SWR Alarm, WakeUp Alarm and PA Temp Alarm");
    return Bytes1(bits);
}

// Each pair's value is the one the list's name lookup finds, which takes the first item of that
// index: an index given twice is exact only with the same value. A pair outside its ranges
// leaves its two bytes 0.
std::string TextToRssiCalibration(const std::string& text, TValueReading& reading)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() != RssiCalibrationPairs) {
        reading.Inexact(FormatText("not %d items index=value", RssiCalibrationPairs));
        return "";
    }
    // The full size is set at once so that every pair keeps its own position, even when a pair
    // before it is left at zero.
    std::string bytes(2 * RssiCalibrationPairs, '\0');
    for (int i = 0; i < RssiCalibrationPairs; ++i) {
        const std::string name = items.Names(i);
        // A name that is no number becomes index 0, so such a pair is still stored if its value is
        // in range, but it is inexact.
        const int index = StrToIntDef(name, 0);
        const int value = StrToIntDef(items.Values(name), 0);
        const size_t equals = items[i].find('=');
        int32_t ownValue = 0;
        // The test for a missing "=" must come before the substr, because npos + 1 is 0 and would
        // take the whole item as the value. With "10=5" and later "10=7" both pairs store 5, and
        // the second is inexact since its own 7 differs.
        if (equals == std::string::npos || !IsIntegerInRange(name, 0, 179) ||
            !TryStrToInt(items[i].substr(equals + 1), ownValue) || ownValue != value || !IsInRange(value, 0, 255))
            reading.Inexact("\"" + items[i] + "\" is not index=value with index 0-179 and value 0-255, "
                                              "the same value as the index has before");
        if (IsInRange(index, 0, 179) && IsInRange(value, 0, 255)) {
            bytes[2 * i] = static_cast<char>(index);
            bytes[2 * i + 1] = static_cast<char>(value);
        }
    }
    return bytes;
}

std::string TextToAccess(const std::string& text, TValueReading& reading)
{
    // The cast is needed because std::isdigit is undefined for negative char values.
    if (text.size() != 10 || text[1] != ':' || !std::isdigit(static_cast<unsigned char>(text[0])))
        reading.Inexact("not a digit, \":\" and eight characters");
    // The fallback is eight characters without a leading number byte, one byte shorter than the
    // nine bytes of a readable text.
    if (text.size() != 10 || text[1] != ':')
        return "xxxxxxxx";
    // The digit becomes a number byte, so "1:abcdefgh" gives 01 and the eight characters. Another
    // character in front of the colon gives 00.
    return Bytes1(static_cast<uint32_t>(StrToIntDef(text.substr(0, 1), 0))) + text.substr(2, 8);
}

std::string TextToFilterName(const std::string& text, TValueReading& reading)
{
    // The first colon ends the number, so the name itself may contain colons.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || !IsIntegerInRange(text.substr(0, colon), 0, 0xFFFF))
        reading.Inexact("not of the form number:name (number 0-65535)");
    if (colon == std::string::npos)
        return "";
    const int32_t number = StrToInt(text.substr(0, colon));
    const std::string name = text.substr(colon + 1);
    // The name is refused before Fitted could cut it. As SetValue has already cleared the value by
    // then, the parameter stays empty after this exception.
    if (name.size() > kFilterNameBytes) {
        reading.Inexact(TooLongText(name.size(), kFilterNameBytes));
        RaiseSetValue(FormatText("Packet filter name too long: %zu bytes, at most %zu", name.size(), kFilterNameBytes));
    }
    // "5:abc" gives 00 05, the three characters and 29 zero bytes. A number above 65535 keeps its
    // low 16 bits: 70000 is stored as 4464.
    return Bytes2(static_cast<uint32_t>(number)) + Fitted(name, kFilterNameBytes);
}

bool IsFourEscapedBytes(const std::string& item) { return TiraxBase::DecodeEscapedText(item).size() == 4; }

// An end-character item that decodes to fewer than 4 bytes is filled up with zero bytes.
std::string TextToFilterHeader(const std::string& text, TValueReading& reading)
{
    const TStringList items = CommaTextItems(text);
    // The count is tested first because the other tests index the items directly.
    if (items.Count() != 8 || !IsIntegerInRange(items[0], 0, 0xFFFF) || !IsIntegerInRange(items[1], 0, 0xFFFF) ||
        !IsHexNumber(items[2], 0xFFFF) || !IsIntegerInRange(items[3], -128, 127) || !IsIntegerInRange(items[4], 0, 255) ||
        !IsIntegerInRange(items[5], 0, 255) || !IsIntegerInRange(items[6], 0, 255) || !IsFourEscapedBytes(items[7]))
        reading.Inexact("not 8 items: two numbers, a hexadecimal number, four byte numbers and 4 escaped bytes");
    if (items.Count() != 8)
        return "";
    std::string bytes = Bytes2(static_cast<uint32_t>(StrToInt(items[0])));
    bytes += Bytes2(static_cast<uint32_t>(StrToInt(items[1])));
    bytes += Bytes2(TiraxBase::StringHexToInt(items[2]));
    // Item 3 is signed and items 4 to 6 are not, yet all go through Bytes1, where -100 becomes 9C.
    // With the three two-byte numbers before and four bytes after them the value is 14 bytes long.
    for (int item = 3; item < 7; ++item)
        bytes += Bytes1(static_cast<uint32_t>(StrToInt(items[item])));
    return bytes + Fitted(TiraxBase::DecodeEscapedText(items[7]), 4);
}

// A filter slot's ten extension bytes, in the escaped form of a mixed string. An empty text is
// no bytes (a value never read), which only the strict check refuses.
std::string TextToFilterExtension(const std::string& text, TValueReading& reading)
{
    const std::string bytes = TiraxBase::DecodeEscapedText(text);
    if (bytes.size() != 10)
        reading.Inexact(std::to_string(bytes.size()) + " bytes, a filter extension holds 10");
    // The bytes are given as decoded, neither cut nor filled up, so a wrong count still reaches
    // the caller.
    return bytes;
}

// A line that decodes to fewer than 4 bytes is filled up with zero bytes.
std::string TextToFilterLines(const std::string& text, TValueReading& reading)
{
    const TStringList items = CommaTextItems(text);
    if (items.Count() > FilterLineCount) {
        reading.Inexact(FormatText("more than %d lines", FilterLineCount));
        RaiseSetValue(FormatText("Too many packet filter lines: %d, at most %d", items.Count(), FilterLineCount));
    }
    std::string bytes;
    for (const std::string& item : items) {
        if (!IsFourEscapedBytes(item))
            reading.Inexact("\"" + item + "\" is not 4 escaped bytes");
        // Each line is brought to its fixed length before it is appended; otherwise a short line
        // would shift all lines after it.
        bytes += Fitted(TiraxBase::DecodeEscapedText(item), FilterLineBytes);
    }
    // Missing lines are filled with zero bytes, so the value has the same size for any accepted
    // number of lines, even for an empty text.
    return Fitted(bytes, FilterLineCount * FilterLineBytes);
}

} // namespace

void TKYVParameter::SetValue(const std::string& text)
{
    // The old value and status are reset before the reading, so a text that raises leaves the
    // parameter empty with psNoError and not with its former value.
    Value.clear();
    SetValueLength(0);
    Status = psNoError;
    // The verdict collected here is not looked at: an inexact text is stored with its fallback
    // bytes. Callers that must refuse such a text have to ask IsExactValueText first.
    TValueReading reading;
    StoreValue(ReadValueText(text, reading));
}

bool TKYVParameter::IsExactValueText(const std::string& text, std::string* problem)
{
    TValueReading reading;
    if (!IsDefinedId()) {
        reading.Inexact("Unknown ID");
    } else {
        try {
            const std::string bytes = ReadValueText(text, reading);
            // This repeats the limit of StoreValue, which is not called here because nothing may
            // be stored.
            if (bytes.size() > static_cast<size_t>(MaxValueLength))
                reading.Inexact(TooLongText(bytes.size(), MaxValueLength));
        } catch (const Exception& error) {
            reading.Inexact(error.Message);
        }
    }
    // The caller may pass null if only the verdict matters. Otherwise the text is written for an
    // exact reading too.
    if (problem)
        *problem = reading.Problem;
    return reading.IsExact();
}

bool TKYVParameter::IsNumberOfItsType(const std::string& text, std::string* problem)
{
    const TKYVValueType type = LookUpType();
    switch (type) {
    case vtUINT8:
    case vtUINT16:
    case vtUINT32:
    case vtINT8:
    case vtINT16:
    case vtINT32:
        break;
    default:
        // Types other than these six integers pass without being read, and problem keeps whatever
        // the caller had in it.
        return true;
    }
    TValueReading reading;
    // TextToValue is called directly, so the test against the list of choices in ReadValueText
    // does not apply: a number of the right range passes even if it is not a choice. The bytes are
    // dropped.
    TextToValue(type, ChoiceValueOf(text), reading);
    if (problem)
        *problem = reading.Problem;
    return reading.IsExact();
}

void TKYVParameter::StoreValue(const std::string& bytes)
{
    // The size is tested before Value changes, and the length is then set together with Value so
    // that the two agree.
    if (bytes.size() > static_cast<size_t>(MaxValueLength))
        RaiseSetValue("Value of " + GetIDText() + " " + TooLongText(bytes.size(), MaxValueLength));
    Value = bytes;
    SetValueLength(static_cast<int>(bytes.size()));
}

std::string TKYVParameter::ReadValueText(const std::string& text, TValueReading& reading)
{
    const TStringList& descriptions = GetKind().choiceDescriptions;
    // A text may be a choice's description or its value. Anything else is only marked inexact and
    // is still read, so SetValue can store a number outside the list.
    if (descriptions.Count() > 0 && descriptions.IndexOf(text) < 0 && GetKind().choiceValues.IndexOf(text) < 0)
        reading.Inexact("not one of the choices " + descriptions.CommaText());
    const TKYVValueType type = LookUpType();
    const std::string valueText = ChoiceValueOf(text);
    // Diagnostics is handled here and not in TextToValue, where it would end in the default case.
    // Its parts come back through ReadValueText, each on a parameter of its own.
    return type == vtDIAGNOSTICS_MESSAGE_1 ? TextToDiagnostics(valueText, reading)
                                           : TextToValue(type, valueText, reading);
}

std::string TKYVParameter::TextToValue(TKYVValueType type, const std::string& text, TValueReading& reading)
{
    switch (type) {
    case vtUINT8: return IntegerInRange(text, 0, 0, 255, Bytes1, reading);
    case vtUINT16: return IntegerInRange(text, 0, 0, 65535, Bytes2, reading);
    case vtUINT32: return TextToUInt32(text, reading);
    case vtBOOLEAN: return TextToBoolean(text, reading);
    case vtINT8: return IntegerInRange(text, -1, -128, 127, Bytes1, reading);
    case vtINT16: return IntegerInRange(text, -1, -32768, 32767, Bytes2, reading);
    case vtINT32: return TextToInt32(text, reading);
    case vtWORD: return TextToWord(text, reading);
    case vtSTRING: return text;
    case vtRSSI_RECORD_TYPE_1: return TextToRssiRecord1(text, reading);
    case vtRSSI_RECORD_TYPE_2: return TextToRssiRecord2(text, reading);
    case vtBYTE: return TextToByte(text, reading);
    case vtVIRTUAL_ROUTE: return TextToVirtualRoute(text, reading);
    case vtSOURCE_ROUTE: return TextToSourceRoute(text, reading);
    case vtIDENTIFIER_LIST: return TextToIdentifierList(text, reading);
    case vtDATE: return TextToDate(text, reading);
    case vtALARM_BITS_1: return TextToAlarmBits(text, reading);
    case vtRSSI_CALIBRATION_VALUES: return TextToRssiCalibration(text, reading);
    case vtACCESS_1: return TextToAccess(text, reading);
    case vtPACKET_FILTER_NAME: return TextToFilterName(text, reading);
    case vtPACKET_FILTER_HEADER: return TextToFilterHeader(text, reading);
    case vtPACKET_FILTER_LINES: return TextToFilterLines(text, reading);
    // The value, not the text, must fit: every byte is written as three characters.
    case vtMIXED_STRING: return TiraxBase::DecodeEscapedText(text);
    case vtPACKET_FILTER_EXTENSION: return TextToFilterExtension(text, reading);
    default: // NONE, UINT64, DATETIME have no text form
        reading.Inexact("the type " + ValueTypeName(type) + " has no text form");
        return "";
    }
}

// The three parts are read by their own types and choices: the RSSI text holds a comma itself,
// and the alarms are the rest.
std::string TKYVParameter::TextToDiagnostics(const std::string& text, TValueReading& reading)
{
    const TStringList pieces = SplitPieces(',', text);
    // Four pieces are the least because the RSSI text splits in two: "-75 dBm, From 7,12,SWR
    // Alarm" gives two RSSI pieces, the voltage and one alarm.
    if (pieces.Count() < 4) {
        reading.Inexact("not of the form \"RSSI, voltage, alarms\"");
        return "";
    }
    // Several alarms were split at their commas as well and are joined again here.
    std::string alarmText = pieces[3];
    for (int piece = 4; piece < pieces.Count(); ++piece)
        alarmText += "," + pieces[piece];
    const std::pair<uint16_t, std::string> parts[] = {
        {RssiId, pieces[0] + "," + pieces[1]}, {SupplyVoltageId, pieces[2]}, {AlarmStatusId, alarmText}};
    std::string bytes;
    for (const auto& [id, partText] : parts) {
        TKYVParameter part;
        part.SetID(id);
        // Each part gets its own reading so that its problem can be reported with the ID text of
        // that part in front.
        TValueReading partReading;
        // The bytes are joined in this order without lengths or separators. ReadValueText does not
        // check the size of a part, so the limit applies to the whole value later.
        bytes += part.ReadValueText(partText, partReading);
        if (!partReading.IsExact())
            reading.Inexact(part.GetIDText() + " " + partReading.Problem);
    }
    return bytes;
}

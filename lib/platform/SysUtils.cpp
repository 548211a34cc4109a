/*
 * Converts between text and numbers, and compares, folds and trims 8-bit text, with no state of
 * its own. Integer texts go through one parser, ParseInteger, which reports sign, base and
 * magnitude; TryStrToInt64 and TryStrToInt then apply their own range rules. StrToInt and the Def
 * functions turn a false from these into an exception or the fallback. The Try functions write
 * their output on success alone, so a caller's value survives a rejected text.
 */
#include "SysUtils.h"

#include "Exception.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// The cast matters where char is signed: bytes from 128 up would otherwise be negative, count as
// blank, and be trimmed off the ends of a text.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads the magnitude and sign of an integer text; the caller checks the range.
bool ParseInteger(const std::string& text, bool& negative, bool& hex, uint64_t& magnitude)
{
    // Only blanks are skipped here, not tabs, and none are skipped at the end: " 12" parses, "12 "
    // fails at its last character.
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    // Catches texts without a digit: "", "-", "$" and "0x" all end here.
    if (pos >= text.size())
        return false;
    magnitude = 0;
    const uint64_t base = hex ? 16 : 10;
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? HexDigitValue(text[pos]) : (std::isdigit(static_cast<unsigned char>(text[pos])) ? text[pos] - '0' : -1);
        if (digit < 0)
            return false;
        // Tests before multiplying, because the product could wrap unnoticed. In decimal,
        // 1844674407370955161 followed by 5 gives the largest 64-bit value and passes; followed by
        // 6 it is rejected.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / base)
            return false;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    return true;
}

} // namespace

std::string UpperCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

std::string LowerCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

int CompareText(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Bytes compare unsigned, so those above 127 sort after ASCII. Folding to upper case puts
        // "_" (95) after every letter; folding to lower case would put it before them.
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool ContainsText(const std::string& text, const std::string& part)
{
    // An empty part is found in any text, the empty one included.
    return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

std::string TrimLeft(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlankOrControl(text[start]))
        ++start;
    return text.substr(start);
}

std::string TrimRight(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

bool TryStrToInt64(const std::string& text, int64_t& value)
{
    bool negative = false;
    bool hex = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, negative, hex, magnitude))
        return false;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Unsigned hexadecimal may use all 64 bits as a pattern: $FFFFFFFFFFFFFFFF gives -1. Signed
    // hexadecimal goes through the range check below like decimal.
    if (hex && !negative) {
        value = static_cast<int64_t>(magnitude);
        return true;
    }
    // The negative side reaches one further, so -9223372036854775808 passes while
    // 9223372036854775808 fails.
    if (magnitude > limit + (negative ? 1 : 0))
        return false;
    // Subtracts while still unsigned, since the magnitude of the lowest value has no positive
    // int64_t to negate.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool TryStrToInt(const std::string& text, int32_t& value)
{
    bool negative = false;
    bool hex = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, negative, hex, magnitude))
        return false;
    // Up to 32 bits, hexadecimal is taken as a bit pattern: $FFFFFFFF gives -1, and a minus sign
    // negates modulo 2^32. Longer hexadecimal values fall through and fail the range check.
    if (hex && magnitude <= 0xFFFFFFFFull) {
        const auto bits = static_cast<uint32_t>(magnitude);
        value = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    if (magnitude > 0x7FFFFFFFull + (negative ? 1 : 0))
        return false;
    // Negates in 64 bits because 2147483648, the magnitude of the lowest value, does not fit in
    // int32_t.
    value = negative ? static_cast<int32_t>(0 - static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

int32_t StrToInt(const std::string& text)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

int32_t StrToIntDef(const std::string& text, int32_t fallback)
{
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

int64_t StrToInt64Def(const std::string& text, int64_t fallback)
{
    int64_t value = 0;
    return TryStrToInt64(text, value) ? value : fallback;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits)
{
    // By hand: route tables turn thousands of these into text at a time.
    char buffer[32];
    size_t count = 0;
    // Collects digits from the lowest up, to be copied out backwards below. The loop runs at least
    // once, so 0 still gives "0"; a 64-bit value needs at most 16 places.
    do {
        buffer[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string text;
    // Pads but never cuts: 0x1F with 4 digits gives "001F", with 1 digit "1F". Comparing as int
    // makes a zero or negative request add nothing.
    if (digits > static_cast<int>(count))
        text.append(static_cast<size_t>(digits) - count, '0');
    while (count > 0)
        text += buffer[--count];
    return text;
}

bool TryStrToFloat(const std::string& text, double& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    // strtod alone would also accept "inf", "nan" and hexadecimal floats; this filter keeps them
    // out.
    for (char c : trimmed)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    // strtod does not reset errno on success, so an earlier ERANGE would look like a failure of
    // this text.
    errno = 0;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    // The whole text must be used up, which rejects "1.2.3" and "1-2"; a value beyond the range of
    // double, such as "1e999", is rejected too.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double StrToFloatDef(const std::string& text, double fallback)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : fallback;
}

std::string FloatToStr(double value)
{
    // The class library writes numbers below 1E15 in full; %G turns to an exponent as soon as
    // the exponent reaches the digits asked for, which gave 1E+01 for 10.
    constexpr int kLongestInFull = 15;
    char buffer[64];
    int precision = 1;
    // Tries ever more digits until the text reads back as the same value; 17 are enough for any
    // finite double. NaN never equals itself, so it runs through all of them and keeps the last
    // text.
    for (; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    if (std::isfinite(value) && value != 0) {
        // Reprints whole-number magnitudes that came out with an exponent: 1500 stops at precision
        // 2 as "1.5E+03", its exponent 3 asks for 4 digits, and the result is "1500". 1E15 has
        // exponent 15 and keeps its short form.
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        if (exponent >= precision && exponent < kLongestInFull)
            std::snprintf(buffer, sizeof buffer, "%.*G", exponent + 1, value);
    }
    return buffer;
}

bool TryStrToBool(const std::string& text, bool& value)
{
    if (SameText(text, "True")) { value = true; return true; }
    if (SameText(text, "False")) { value = false; return true; }
    int64_t number = 0;
    // Numbers follow the integer rules, so "$0" is false and "-1" true; "yes" or "1.0" fails.
    if (!TryStrToInt64(text, number))
        return false;
    value = number != 0;
    return true;
}

/*
 * Free helpers that turn numbers, bytes and times into texts and back, compute a CRC, and pass
 * messages to the user-interaction hooks. They hold no state of their own, though the random names
 * draw on the global std::rand sequence. The CRC texts build on CountCRC and IntToHexFixed. Time
 * stamps are written at fixed width, and reading relies on that: it tries the exact layout first
 * and falls back to a scanner. The message helpers turn exceptions into false, while the
 * hexadecimal and time-stamp readers may raise.
 */
#include "TiraxBase.h"

#include "Exception.h"
#include "ProgramFolder.h"
#include "SysUtils.h"
#include "UserInteraction.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Fixed ASCII ranges keep the answer independent of the locale; bytes from 0x80 on are never
// alphanumeric here.
bool IsAsciiAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The C locale's white space: tab, line feed, vertical tab, form feed, carriage return, blank.
bool IsCWhiteSpace(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == ' '; }

// The number in decimal, with leading zeros up to width digits (as "%0*d" for these values).
void AppendDigits(std::string& text, unsigned value, size_t width)
{
    char digits[16];
    size_t count = 0;
    // Digits come out lowest first and are appended in reverse. The loop runs at least once so
    // that 0 gives a digit; 7 at width 3 gives "007", and a number wider than the width is not
    // cut.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (count < width)
        text.append(width - count, '0');
    while (count > 0)
        text += digits[--count];
}

// The number of the digits at text[first, first + count); false when one is no digit.
bool ReadDigits(const std::string& text, size_t first, size_t count, unsigned short& value)
{
    // The caller must make sure that the range lies inside text. value is set only on success, and
    // the fields read here have at most 4 digits, so they fit its 16 bits.
    unsigned number = 0;
    for (size_t i = first; i < first + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
    }
    value = static_cast<unsigned short>(number);
    return true;
}

// "yyyymmdd hh:mm:ss:zzz" exactly, digits and separators in place (text holds at least 21 bytes).
bool ReadWrittenTimeStamp(const std::string& text, unsigned short& year, unsigned short& month, unsigned short& day,
                          unsigned short& hour, unsigned short& minute, unsigned short& second,
                          unsigned short& millisecond)
{
    // The separators are tested before the digits. Bytes after the first 21 are ignored, and a
    // failure part way may leave some fields already set.
    return text[8] == ' ' && text[11] == ':' && text[14] == ':' && text[17] == ':' && ReadDigits(text, 0, 4, year) &&
           ReadDigits(text, 4, 2, month) && ReadDigits(text, 6, 2, day) && ReadDigits(text, 9, 2, hour) &&
           ReadDigits(text, 12, 2, minute) && ReadDigits(text, 15, 2, second) && ReadDigits(text, 18, 3, millisecond);
}

uint8_t ReverseBits8(uint8_t value)
{
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1u << bit))
            result = static_cast<uint8_t>(result | (0x80u >> bit));
    return result;
}

uint16_t ReverseBits16(uint16_t value)
{
    // The bytes change places as well as their bits: 0x1234 gives 0x2C48.
    return static_cast<uint16_t>((ReverseBits8(static_cast<uint8_t>(value & 0xFF)) << 8) |
                                 ReverseBits8(static_cast<uint8_t>(value >> 8)));
}

// The byte must come in unsigned, or the comparisons with 0x80 would miss the upper half.
bool IsEscaped(unsigned char c, uint8_t mode, const std::string& characterSet)
{
    switch (mode) {
    case 0: return c >= 0x80;
    case 1: return c < 0x20 || c >= 0x80;
    case 2: return !IsAsciiAlphanumeric(c) && !IsCWhiteSpace(c);
    case 3: return characterSet.find(static_cast<char>(c)) == std::string::npos;
    default: return true; // mode 4; other modes never get here
    }
}

bool ShowMessageOfKind(UserInteraction::MessageKind kind, const std::string& text)
{
    try {
        GetUserInteraction().ShowMessage(kind, text);
        return true;
    } catch (...) {
        return false;
    }
}

std::string BaseError(const std::string& what, const std::string& function)
{
    return "Exception Error => " + what + " => [TiraxBase::" + function + "]";
}

} // namespace

namespace TiraxBase {

std::string IntToHexFixed(uint32_t value, int digits)
{
    // A negative count would turn into a huge length in the cast below and cut nothing.
    if (digits <= 0)
        return std::string();
    // 0x12345 with 4 digits gives "1234", the leading digits and not the low 16 bits.
    return IntToHex(value, digits).substr(0, static_cast<size_t>(digits));
}

bool IsHexString(const std::string& text)
{
    for (char c : text)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

uint32_t StringHexToInt(const std::string& text)
{
    uint32_t value = 0;
    for (char c : text) {
        if (c == '\\')
            continue;
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            // The message shows the whole text in upper case without its backslashes, not just the
            // offending character.
            std::string digits;
            for (char shown : UpperCase(text))
                if (shown != '\\')
                    digits += shown;
            throw Exception(BaseError("Invalid HexString '" + digits + "'", "StringHexToInt"));
        }
        // Each digit shifts the earlier ones up by four bits, so a ninth pushes the first out:
        // "123456789" gives 0x23456789.
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

std::string RandomHexString(int digits)
{
    std::string text;
    if (digits == 4 || digits == 8 || digits == 16 || digits == 32 || digits == 64 || digits == 128) {
        // IntToHexFixed keeps the leading digits, so a drawn 0x1234567 contributes "1234". Eight
        // digits take two draws.
        for (int group = 0; group < digits / 4; ++group)
            text += IntToHexFixed(static_cast<uint32_t>(std::rand() % 2147483647), 4);
        return text;
    }
    for (int i = 0; i < digits; ++i)
        text += IntToHexFixed(static_cast<uint32_t>(std::rand() % 255), 1);
    return text;
}

uint16_t CountCRC(const unsigned char* data, uint32_t length, uint16_t initial, uint16_t /*polynomial*/,
                  uint8_t reverseResult, uint8_t reverseDataBits, uint16_t finalXor)
{
    // Byte-wise form of polynomial 0x1021, most significant bit first.
    uint16_t crc = initial;
    // A null pointer is treated as no data: the result is then the initial value, reversed if
    // asked, XOR finalXor.
    for (uint32_t i = 0; data != nullptr && i < length; ++i) {
        const uint8_t byte = reverseDataBits == 1 ? ReverseBits8(data[i]) : data[i];
        // The steps below have the polynomial built in, which is why the parameter is unnamed.
        // Starting from 0 with no reversal, the byte 0x01 gives 0x0001 after the XOR, 0x1001 after
        // the shift by 12 and 0x1021 after the shift by 5.
        crc = static_cast<uint16_t>((crc >> 8) | (crc << 8));
        crc ^= byte;
        crc ^= static_cast<uint16_t>((crc & 0xFF) >> 4);
        crc ^= static_cast<uint16_t>(crc << 12);
        crc ^= static_cast<uint16_t>((crc & 0xFF) << 5);
    }
    // Only the result is reversed, never the initial value. A right-shifting implementation must
    // therefore start from the reversed one, 0x9AD2 for 0x4B59. finalXor comes after the reversal
    // and is used as given.
    if (reverseResult == 1)
        crc = ReverseBits16(crc);
    return static_cast<uint16_t>(crc ^ finalXor);
}

std::string strCountCRC(const std::string& text, uint16_t initial, uint16_t polynomial, uint8_t reverseResult,
                        uint8_t reverseDataBits, uint16_t finalXor)
{
    const uint16_t crc = CountCRC(reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(text.size()),
                                  initial, polynomial, reverseResult, reverseDataBits, finalXor);
    return IntToHexFixed(crc, 4);
}

std::string strCountCRCX25(const std::string& text)
{
    // An empty text gives "0000": 0xFFFF reversed is still 0xFFFF, and the final XOR clears it.
    return strCountCRC(text, 0xFFFF, 0x1021, 1, 1, 0xFFFF);
}

std::string DecodeEscapedText(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the backslash; an incomplete or non-hex sequence is copied as
        // it stands. A decoded byte is not looked at again, so "\5C41" becomes the three
        // characters "\41".
        if (text[i] == '\\' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::string EncodeEscapedText(const std::string& text, uint8_t mode, const std::string& characterSet)
{
    // Refused before the loop, so that the default case of IsEscaped stands for mode 4 alone.
    if (mode > 4)
        return std::string();
    // Connection settings and filter sets are escaped whole for every modem of a file.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    // Each escaped byte takes three characters, which makes this size exact for mode 4; in other
    // modes the text may grow beyond it.
    result.reserve(mode == EscapeEveryByte ? text.size() * 3 : text.size());
    for (char c : text) {
        // A plain char may be signed, and a byte such as 0xE4 would then index kDigits with a
        // negative number. As unsigned it gives "\E4".
        const auto byte = static_cast<unsigned char>(c);
        if (IsEscaped(byte, mode, characterSet)) {
            result += '\\';
            result += kDigits[byte >> 4];
            result += kDigits[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

void SplitString(char separator, const std::string& text, TStringList& list)
{
    list.Clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t found = text.find(separator, start);
        // A separator at the very end is handled like no separator at all, so the last piece is
        // never empty. Empty pieces in the middle are kept: "a,,b" gives "a", "" and "b".
        if (found == std::string::npos || found + 1 >= text.size()) {
            list.Add(text.substr(start));
            return;
        }
        list.Add(text.substr(start, found - start));
        start = found + 1;
    }
}

std::string GetProgramPath() { return ProgramFolder(); }

bool ShowErrorMessage(const std::string& text) { return ShowMessageOfKind(UserInteraction::MessageKind::Error, text); }

bool ShowInfoMessage(const std::string& text)
{
    return ShowMessageOfKind(UserInteraction::MessageKind::Information, text);
}

bool AskYesNo(const std::string& text, uint8_t warning)
{
    const auto kind = warning == 1 ? UserInteraction::MessageKind::Warning : UserInteraction::MessageKind::Confirmation;
    try {
        return GetUserInteraction().AskYesNo(kind, text);
    } catch (...) {
        // A question that could not be asked counts as No.
        return false;
    }
}

bool InputText(const std::string& caption, std::string& text)
{
    try {
        return GetUserInteraction().InputText(caption, "Input", text);
    } catch (...) {
        return false;
    }
}

std::string TimeToText(TDateTime value)
{
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    std::string text;
    AppendDigits(text, hour, 2);
    text += ':';
    AppendDigits(text, minute, 2);
    text += ':';
    AppendDigits(text, second, 2);
    text += ':';
    AppendDigits(text, millisecond, 3);
    return text;
}

std::string DateToText(const std::string& separator, TDateTime value)
{
    uint16_t year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    std::string text;
    AppendDigits(text, year, 4);
    text += separator;
    AppendDigits(text, month, 2);
    text += separator;
    AppendDigits(text, day, 2);
    return text;
}

// The empty separator gives eight date digits, which puts the blank at offset 8, where
// ReadWrittenTimeStamp expects it: "20240305 07:08:09:010".
std::string DateTimeToText(TDateTime value) { return DateToText("", value) + " " + TimeToText(value); }

namespace {

// TimeStampText's reading: false for a text that gives no time stamp at all (0 there); fields that
// make no date or time raise EConvertError.
bool ReadTimeStamp(const std::string& text, TDateTime& stamp)
{
    // The fixed offsets used by ReadWrittenTimeStamp need these 21 bytes.
    if (text.size() < 21)
        return false;
    unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    // The form the writer gives is read without the scanner, which is slow for millions of them.
    if (!ReadWrittenTimeStamp(text, year, month, day, hour, minute, second, millisecond)) {
        // Accepts looser forms, since the scanner skips blanks before a number: "20240305
        // 7:08:09:010" fails the exact reader but gives hour 7 here. A full count of seven also
        // means that each field left over from the exact reader has been overwritten.
        const int fields = std::sscanf(text.c_str(), "%04hu%02hu%02hu %02hu:%02hu:%02hu:%03hu", &year, &month, &day,
                                       &hour, &minute, &second, &millisecond);
        if (fields != 7)
            return false;
    }
    // Assigned only after both encoders have succeeded, so a raise leaves stamp unchanged.
    stamp = ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, millisecond));
    return true;
}

} // namespace

TDateTime TimeStampText(const std::string& text)
{
    TDateTime stamp = 0;
    // A text that really stands for 0 looks the same as an unreadable one; TryTimeStampText tells
    // them apart.
    return ReadTimeStamp(text, stamp) ? stamp : 0;
}

bool TryTimeStampText(const std::string& text, TDateTime& stamp)
{
    try {
        return ReadTimeStamp(text, stamp);
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace TiraxBase

uint32_t TRGBColor::GetColor() const
{
    // Red 1, green 2 and blue 3 give 1 + 512 + 196608 = 197121. Spare does not enter the number.
    return static_cast<uint32_t>(Red) + static_cast<uint32_t>(Green) * 256u + static_cast<uint32_t>(Blue) * 65536u;
}

void TRGBColor::SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t spare)
{
    Red = red;
    Green = green;
    Blue = blue;
    Spare = spare;
}

void TRGBColor::SetColorNumber(uint32_t color)
{
    // The lowest byte is red, the reverse of GetColor: 0xFF030201 gives red 1, green 2 and blue 3,
    // and GetColor then returns 0x030201.
    SetColor(static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
             static_cast<uint8_t>((color >> 16) & 0xFF), 0);
}

#pragma once
// Small tools shared by the protocol code, the file formats and the components: hexadecimal texts,
// the CRC-16 engine, the backslash escape form of bytes, random names, text splitting, the
// standard message boxes, a colour record and the time-stamp texts of the model files.
// Errors are raised as Exception("Exception Error => <what> => [TiraxBase::<function>]").
#include "DateTime.h"
#include "StringList.h"

#include <cstdint>
#include <string>

namespace TiraxBase {

inline const std::string STX(1, '\x02');
inline const std::string ETX(1, '\x03');
inline const std::string CR(1, '\r');
inline const std::string LF(1, '\n');
// The line end of every text file and message the suite writes.
inline const std::string CRLF("\r\n");

// Upper-case hexadecimal of value with at least `digits` digits, then cut to its first `digits`
// characters: a number that needs more digits loses its low-order ones.
std::string IntToHexFixed(uint32_t value, int digits);
// True for an empty text.
bool IsHexString(const std::string& text);
// Backslashes are ignored; any other non-hex character raises. Keeps the low 32 bits.
uint32_t StringHexToInt(const std::string& text);
// Four-digit groups for 4, 8, 16, 32, 64 or 128 digits, else single digits; from std::rand().
std::string RandomHexString(int digits);

// CRC-16 over polynomial 0x1021 whatever `polynomial` says; a flag counts only when it is 1.
// Both flags 1: the reflected catalogue CRC (0xFFFF, xor 0: MCRF4XX; 0xFFFF, xor 0xFFFF: X-25).
uint16_t CountCRC(const unsigned char* data, uint32_t length, uint16_t initial, uint16_t polynomial,
                  uint8_t reverseResult, uint8_t reverseDataBits, uint16_t finalXor);
// Four upper-case hexadecimal digits.
std::string strCountCRC(const std::string& text, uint16_t initial, uint16_t polynomial, uint8_t reverseResult,
                        uint8_t reverseDataBits, uint16_t finalXor);
std::string strCountCRCX25(const std::string& text);

// "\" and two hex digits (either case) become that byte; everything else is copied.
std::string DecodeEscapedText(const std::string& text);
// Writes chosen bytes as "\" and two upper-case hex digits. Mode 0: 0x80-0xFF; 1: also 0x00-0x1F;
// 2: all but ASCII letters, digits and C white space; 3: bytes not in `characterSet`; 4
// (EscapeEveryByte): every byte; any other mode gives an empty text.
inline constexpr uint8_t EscapeEveryByte = 4;
std::string EncodeEscapedText(const std::string& text, uint8_t mode, const std::string& characterSet);

// Empties list, then adds the pieces of text between separators. A separator in the last position
// stays with the last piece ("a,b," gives "a" and "b,"); an empty text gives no piece.
void SplitString(char separator, const std::string& text, TStringList& list);

// The running program's folder with its trailing '/'.
std::string GetProgramPath();

// Message boxes through the user-interaction hooks; any failure inside gives false.
bool ShowErrorMessage(const std::string& text);
bool ShowInfoMessage(const std::string& text);
// A warning when `warning` is 1, else a confirmation; true only for Yes.
bool AskYesNo(const std::string& text, uint8_t warning);
// Edits text in place under the prompt "Input"; true when the user confirmed.
bool InputText(const std::string& caption, std::string& text);

// "hh:mm:ss:zzz".
std::string TimeToText(TDateTime value);
// "yyyy" separator "mm" separator "dd".
std::string DateToText(const std::string& separator, TDateTime value);
// "yyyymmdd hh:mm:ss:zzz", 21 characters.
std::string DateTimeToText(TDateTime value);
// Reads DateTimeToText's form; 0 for a text that is shorter or does not give all seven fields.
// Fields that make no date or time raise EConvertError.
TDateTime TimeStampText(const std::string& text);
// The same without a fallback: false (and stamp unchanged) for a text TimeStampText gives 0 for
// or raises for.
bool TryTimeStampText(const std::string& text, TDateTime& stamp);

} // namespace TiraxBase

// A spare byte, then red, green and blue.
class TRGBColor {
public:
    TRGBColor() = default;
    // The class library's colour: red + green * 256 + blue * 65536.
    uint32_t GetColor() const;
    void SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t spare);
    // Keeps the red, green and blue bytes of a colour number; its high byte (as in a system
    // colour) is dropped and the spare byte becomes 0.
    void SetColorNumber(uint32_t color);

    uint8_t Spare = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

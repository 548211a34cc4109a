#pragma once
// Text helpers of the parameter conversions and their strict check: the string list's comma text
// and letter-case-blind search, splitting, formatting, and the texts that several value types share.
#include <cstdint>
#include <string>
#include <vector>

// Items separated by commas or blanks outside double quotes; a doubled quote inside quotes is one
// quote; a comma at the very end adds an empty item.
std::vector<std::string> CommaTextToList(const std::string& text);
// Items joined by commas; an item holding a blank, control character, comma or double quote is
// quoted; one empty item alone is written as "".
std::string ListToCommaText(const std::vector<std::string>& items);
// Index of the first item equal to text ignoring letter case; -1 when none is.
int IndexOfText(const std::vector<std::string>& items, const std::string& text);
// Short texts only (up to 255 characters).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Pieces between separators; a separator as the very last character stays on the last piece.
std::vector<std::string> SplitAtSeparator(char separator, const std::string& text);

// An identifier text whose point is its second character; false for any other text.
bool TryReadIdentifierText(const std::string& item, uint16_t& id);
// DDMMYYYY with day 1-31, month 1-12 and year 1-9998, read as a non-zero integer.
bool IsDateText(const std::string& text);

struct TAlarmBit {
    uint8_t mask;
    const char* text;
};
// The alarm bits of an ALARM BITS 1 value, in the order their texts are listed.
inline constexpr TAlarmBit AlarmBits[] = {{0x80, "SWR Alarm"}, {0x40, "WakeUp Alarm"}, {0x20, "PA Temp Alarm"}};

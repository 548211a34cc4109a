#pragma once
// Helpers shared by the two directions of the parameter conversions (bytes to text, and the one
// reading of texts behind SetValue and the strict check): printf-style formatting, the sizes of
// the composite types and the texts that several value types share.
#include "StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a value text was read: empty Problem when it was taken as it stands, else the first reason
// it was not (fallback bytes, a cut, a number outside its range, a text that is none of the
// choices).
struct TValueReading {
    std::string Problem;
    void Inexact(const std::string& why)
    {
        if (Problem.empty())
            Problem = why;
    }
    bool IsExact() const { return Problem.empty(); }
};

// The fixed sizes of the composite value types.
inline constexpr int RssiCalibrationPairs = 42;
inline constexpr int MaxSourceRouteHops = 16;
inline constexpr int FilterLineCount = 10;
inline constexpr size_t FilterLineBytes = 4;

// The parameters that make up a diagnostics message; 1.55 also reads as a number of its own.
inline constexpr uint16_t RssiId = 0x1037;          // 1.55
inline constexpr uint16_t SupplyVoltageId = 0x1021; // 1.33
inline constexpr uint16_t AlarmStatusId = 0x1039;   // 1.57

// The items of a comma text, and items written as one.
TStringList CommaTextItems(const std::string& text);
std::string ItemsCommaText(const std::vector<std::string>& items);
// The pieces of text between separators (TiraxBase::SplitString).
TStringList SplitPieces(char separator, const std::string& text);

// Short texts only (up to 255 characters).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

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

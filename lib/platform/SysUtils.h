#pragma once
// Text and number conversions of the class library, on 8-bit text, kept in one place.
#include <cstdint>
#include <string>

// ASCII letter case only: texts are 8-bit and carry no locale.
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);
// <0, 0, >0 like strcmp, ignoring ASCII letter case.
int CompareText(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);
// Whether text contains part, ignoring ASCII letter case.
bool ContainsText(const std::string& text, const std::string& part);

// 0-15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);

// True for a text of one or more digits 0-9 and nothing else.
bool IsDecimalDigits(const std::string& text);

// Leading and trailing bytes up to blank (control characters included) removed.
std::string Trim(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);

// Integer texts as the class library reads them: optional blanks before, an optional sign, then
// decimal digits, or hexadecimal after "$", "0x" or "0X"; nothing may follow. The value must fit
// in 32 bits (hexadecimal texts up to 0xFFFFFFFF wrap to negative like the class library).
bool TryStrToInt(const std::string& text, int32_t& value);
// Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);
int32_t StrToIntDef(const std::string& text, int32_t fallback);
bool TryStrToInt64(const std::string& text, int64_t& value);
int64_t StrToInt64Def(const std::string& text, int64_t fallback);

std::string IntToStr(int64_t value);
// Upper-case hexadecimal with at least `digits` digits.
std::string IntToHex(uint64_t value, int digits);

// Floating point texts with '.' as the decimal separator (the programs' fixed format).
bool TryStrToFloat(const std::string& text, double& value);
double StrToFloatDef(const std::string& text, double fallback);
// Shortest text that reads back to the same value, like the class library's FloatToStr.
std::string FloatToStr(double value);

// Class library's boolean texts: "0" is false, any other number true; "True"/"False" ignoring case.
bool TryStrToBool(const std::string& text, bool& value);

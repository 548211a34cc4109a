#pragma once
// Small shared tools of the core library: byte and integer helpers for frames, parameters and
// filters; frequency texts; the program's folder, command line and version; file name parts.
#include <cstdint>
#include <map>
#include <string>

uint16_t SwapBytes16(uint16_t value);
uint32_t SwapBytes32(uint32_t value);
// Four upper-case hexadecimal digits.
std::string WordToHexText(uint16_t value);
// high * 256 + low, kept to 16 bits.
uint16_t MakeWord(uint32_t high, uint32_t low);
// Most significant byte first; each argument gives its low 8 bits.
uint32_t MakeLong(uint32_t byte3, uint32_t byte2, uint32_t byte1, uint32_t byte0);
// 1 to 4 bytes read big-endian; any other length gives 0.
uint32_t BytesToInteger(const std::string& bytes);
// The four big-endian bytes without leading zero bytes; 0 gives the empty text.
std::string IntegerToBytes(uint32_t value);

// "468250" -> "468.250 MHz", "12500" -> "12.500 kHz", "500" -> ".500 kHz".
std::string FrequencyToText(const std::string& digits);
// Takes FrequencyToText's form back to its digits.
std::string StripFrequencyText(const std::string& text);

// Version entries of the running program ("CompanyName", "FileVersion", ...), set by the build;
// entries the build leaves empty are absent.
using TVersionInfo = std::map<std::string, std::string>;
TVersionInfo ReadVersionInfo();
// "2.0.14" for file version 2.0.14.0; with a "PrivateBuild" entry the whole file version followed
// by " DEVELOPMENT VERSION - NOT FOR CUSTOMERS".
std::string GetProgramVersionText();
std::string GetProgramVersionText(const TVersionInfo& info);

// The running program's folder, ending with '/'.
std::string GetProgramDir();
// The path up to and including its last '/'; "" when it has none.
std::string ExtractDirectory(const std::string& path);
// The path after its last '/'; the whole path when it has none.
std::string ExtractFileName(const std::string& path);
// The text after the last '.'; the whole name when it has none.
std::string GetFileExtension(const std::string& name);
// The text before the last '.'; the whole name when it has none.
std::string StripFileExtension(const std::string& name);
// The program's arguments after its name, joined with ","; "" when there are none.
std::string GetCommandLineText();

/*
 * Holds independent helpers for bytes, frequency texts, version data and paths. They keep no state
 * between calls; the version and command line functions gather their data anew each time. Bad
 * input mostly gives 0 or an empty text instead of an exception.
 */
#include "KyvTools.h"

#include "KyvVersionInfo.h"
#include "ProgramFolder.h"
#include "SysUtils.h"

#include <cerrno>
#include <fstream>

uint16_t SwapBytes16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t SwapBytes32(uint32_t value)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

std::string WordToHexText(uint16_t value)
{
    return IntToHex(value, 4);
}

uint16_t MakeWord(uint32_t high, uint32_t low)
{
    // The arguments are not masked, unlike in MakeLong: a low of 256 or more carries into the high
    // byte.
    return static_cast<uint16_t>(high * 256 + low);
}

uint32_t MakeLong(uint32_t byte3, uint32_t byte2, uint32_t byte1, uint32_t byte0)
{
    return ((byte3 & 0xFF) << 24) | ((byte2 & 0xFF) << 16) | ((byte1 & 0xFF) << 8) | (byte0 & 0xFF);
}

uint32_t BytesToInteger(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > 4)
        return 0;
    uint8_t padded[4] = {0, 0, 0, 0};
    // Aligns the bytes to the right, so short input gets leading zeros: 01 02 is padded to 00 00
    // 01 02 and gives 258.
    const size_t skip = 4 - bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i)
        padded[skip + i] = static_cast<uint8_t>(bytes[i]);
    return MakeLong(padded[0], padded[1], padded[2], padded[3]);
}

std::string IntegerToBytes(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char byte = static_cast<char>((value >> shift) & 0xFF);
        // Zero bytes are skipped only until the first other byte: 0x00010000 gives the three bytes
        // 01 00 00.
        if (!bytes.empty() || byte != 0)
            bytes += byte;
    }
    return bytes;
}

std::string FrequencyToText(const std::string& digits)
{
    const size_t length = digits.size();
    if (StrToInt64Def(digits, 0) > 99999) {
        // A length divisible by 3 puts the point after three digits, not in front: 468250 gives
        // 468.250, while 1200000 gives 1.200000.
        const size_t point = (length % 3 == 0) ? 3 : length % 3;
        return digits.substr(0, point) + "." + digits.substr(point) + " MHz";
    }
    // Also reached for text that is no number, since that reads as 0. Here a remainder of 0 is
    // kept, which puts the point in front of three digits.
    const size_t point = length % 3;
    return digits.substr(0, point) + "." + digits.substr(point) + " kHz";
}

namespace {

void EraseFirst(std::string& text, const std::string& part)
{
    const size_t pos = text.find(part);
    if (pos != std::string::npos)
        text.erase(pos, part.size());
}

} // namespace

std::string StripFrequencyText(const std::string& text)
{
    std::string result(text);
    // Point and units are removed once each, at their first occurrence; spaces go wherever they
    // stand.
    EraseFirst(result, ".");
    EraseFirst(result, "MHz");
    EraseFirst(result, "kHz");
    std::erase(result, ' ');
    return result;
}

TVersionInfo ReadVersionInfo()
{
    TVersionInfo info;
    for (const auto& entry : kBuildVersionEntries) {
        // Leaving empty entries out matters to GetProgramVersionText, which tests for the mere
        // presence of "PrivateBuild".
        if (entry[1][0] != '\0')
            info[entry[0]] = entry[1];
    }
    // These two name the program file itself, which the build does not know per program.
    info["InternalName"] = program_invocation_short_name;
    info["OriginalFileName"] = program_invocation_short_name;
    return info;
}

std::string GetProgramVersionText()
{
    return GetProgramVersionText(ReadVersionInfo());
}

std::string GetProgramVersionText(const TVersionInfo& info)
{
    const auto fileVersion = info.find("FileVersion");
    const std::string version = fileVersion == info.end() ? std::string() : fileVersion->second;
    if (info.count("PrivateBuild") != 0)
        return version + " DEVELOPMENT VERSION - NOT FOR CUSTOMERS";
    // Drops the last number of the version; a version without any point gives an empty text.
    const size_t lastPoint = version.rfind('.');
    return lastPoint == std::string::npos ? std::string() : version.substr(0, lastPoint);
}

std::string GetProgramDir()
{
    return ProgramFolder();
}

std::string ExtractDirectory(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path)
{
    // Relies on ExtractDirectory returning a prefix of the path, so its length is where the name
    // starts.
    return path.substr(ExtractDirectory(path).size());
}

std::string GetFileExtension(const std::string& name)
{
    const size_t point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(point + 1);
}

std::string StripFileExtension(const std::string& name)
{
    // Without a point rfind gives npos, and substr then returns the whole name.
    return name.substr(0, name.rfind('.'));
}

std::string GetCommandLineText()
{
    // Each argument ends with a zero byte; the first one is the program itself.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    // Reads the program's own name and drops it; the loop below overwrites it with the first real
    // argument.
    std::getline(file, argument, '\0');
    std::string joined;
    // An empty argument still counts and leaves its comma: a, nothing, b gives "a,,b". If the file
    // cannot be read, the loop never runs and the result is empty.
    for (bool first = true; std::getline(file, argument, '\0'); first = false)
        joined += (first ? "" : ",") + argument;
    return joined;
}

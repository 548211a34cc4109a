#include "MFileContainer.h"

#include "Compressor.h"
#include "Exception.h"
#include "Protector.h"
#include "SuiteKeys.h"
#include "XMLFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

const char* const kFileID = "VAROVUZA";
// Our system files inflate 10 to 50 times; far more is a damaged or hostile file.
constexpr uint64_t kMostInflation = 1000;
constexpr int32_t kDefaultTextLimit = 1 << 30;

void PrepareProtector(TProtector& protector)
{
    protector.FileID = kFileID;
    protector.Key = SystemFileProtectorKey();
    protector.UseFileID = true;
    protector.CompressData = false;
}

[[noreturn]] void RefuseOverLimit(const std::string& path, uint64_t limit)
{
    throw Exception("The file " + path + " is refused: its text inflates beyond the bound of " +
                    std::to_string(limit) + " bytes.");
}

std::string FaultReason(const TProtector& protector)
{
    switch (protector.Fault()) {
    case TProtectorFault::Size: return "its size does not match its container header (it was cut short or is no such file)";
    case TProtectorFault::Checksum: return "its container checksum does not match (it is damaged)";
    case TProtectorFault::Compression: return "its compressed data do not decompress (it is damaged)";
    case TProtectorFault::FileID: return "its container holds no system, network or modem file";
    default: return protector.FaultText();
    }
}

// The first byte that is no blank (after a UTF-8 byte order mark) is "<".
bool StartsAsXml(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

// The container's text; nullopt with the protector telling why. Raises for text beyond the bound.
std::optional<std::string> ReadContainer(const std::string& path, TProtector& protector)
{
    const uint64_t limit = SystemTextLimitOf(path);
    PrepareProtector(protector);
    protector.MaxDataSize = limit;
    protector.LoadFromFile(path);
    if (protector.Fault() == TProtectorFault::OverLimit)
        RefuseOverLimit(path, limit);
    if (!protector.ValidKeyFile())
        return std::nullopt;
    // A system file's text is compressed once more inside the container; network and modem files
    // are not, and their data then stand as they are.
    TCompressor compressor;
    compressor.MaxOutputSize = limit;
    std::string text = compressor.DecompressString(protector.Data());
    if (compressor.LastResult == TCompressor::kOutputLimit)
        RefuseOverLimit(path, limit);
    if (compressor.LastResult == 0)
        return text;
    // Uncompressed data are line XML; anything else that does not inflate is damaged.
    if (!StartsAsXml(protector.Data()))
        throw Exception("The file " + path + " cannot be read: its compressed data do not decompress (it is damaged).");
    return protector.Data();
}

} // namespace

uint64_t SystemTextLimit(uint64_t fileSize)
{
    int32_t absolute = SuiteKeyInt("SystemFileTextLimit", kDefaultTextLimit);
    if (absolute <= 0)
        absolute = kDefaultTextLimit;
    // At least one byte: a limit of 0 would mean no limit to the compressor.
    return std::max<uint64_t>(1, std::min(kMostInflation * fileSize, static_cast<uint64_t>(absolute)));
}

uint64_t SystemTextLimitOf(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return SystemTextLimit(error ? 0 : size);
}

std::optional<std::string> ReadVarovuzaContainer(const std::string& path)
{
    TProtector protector;
    return ReadContainer(path, protector);
}

void ReadSystemDocument(const std::string& path, TXMLFile& document)
{
    TProtector protector;
    if (const std::optional<std::string> text = ReadContainer(path, protector))
        document.LoadFromText(*text);
    else if (LooksLikePlainXml(path))
        document.LoadFromFile(path);
    else
        throw Exception("The file " + path + " cannot be read: " + FaultReason(protector) + ".");
}

bool LooksLikePlainXml(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string start(64, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(file.gcount()));
    return StartsAsXml(start);
}

void SaveVarovuzaContainer(const std::string& path, const std::string& data)
{
    TProtector protector;
    PrepareProtector(protector);
    protector.SaveToFile(path, data);
}

bool IsVarovuzaContainer(const std::string& path)
{
    TProtector protector;
    PrepareProtector(protector);
    protector.MaxDataSize = SystemTextLimitOf(path);
    protector.LoadFromFile(path);
    // One that inflates beyond the bound is a container all the same: reading it refuses it.
    return protector.ValidKeyFile() || protector.Fault() == TProtectorFault::OverLimit;
}

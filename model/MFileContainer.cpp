#include "MFileContainer.h"

#include "Compressor.h"
#include "Protector.h"
#include "XMLFile.h"

namespace {

const char* const kFileID = "VAROVUZA";

void PrepareProtector(TProtector& protector)
{
    protector.FileID = kFileID;
    protector.Key = SystemFileProtectorKey();
    protector.UseFileID = true;
    protector.CompressData = false;
}

} // namespace

std::optional<std::string> ReadVarovuzaContainer(const std::string& path)
{
    TProtector protector;
    PrepareProtector(protector);
    protector.LoadFromFile(path);
    if (!protector.ValidKeyFile())
        return std::nullopt;
    TCompressor compressor;
    std::string text = compressor.DecompressString(protector.Data());
    if (compressor.LastResult != 0)
        return protector.Data();
    return text;
}

void ReadSystemDocument(const std::string& path, TXMLFile& document)
{
    if (const std::optional<std::string> text = ReadVarovuzaContainer(path))
        document.LoadFromText(*text);
    else
        document.LoadFromFile(path);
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
    protector.LoadFromFile(path);
    return protector.ValidKeyFile();
}

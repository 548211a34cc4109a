#pragma once
// The container of the configuration program's own files (system, network and modem files):
// the data behind the file ID "VAROVUZA" in the suite's protected container, a system file's data
// compressed first. The configuration program writes them; it and the monitoring program read
// them.
//
// Threads: any; each call works on its own objects. Outside input: a damaged or foreign file is
// no container (nullopt) and is then read as plain text by the callers. Its text may inflate to
// at most SystemTextLimit of the file's size: beyond that the file is refused before more is
// held in memory.
#include <cstdint>
#include <optional>
#include <string>

class TXMLFile;

// The most text a file of that many bytes may inflate to: 1000 times its size, and never more than
// Suite.ini [Keys] SystemFileTextLimit (bytes, default 1 GiB).
uint64_t SystemTextLimit(uint64_t fileSize);
// SystemTextLimit of the file's size (of 0 bytes when it has none).
uint64_t SystemTextLimitOf(const std::string& path);
// The text a "VAROVUZA" container holds, decompressed when its data is compressed and taken as
// it stands otherwise (network and modem files); nullopt when the file is no such container.
// Raises Exception naming the file when the text inflates beyond SystemTextLimit (and the
// bound), or when its data neither inflate nor are line XML.
std::optional<std::string> ReadVarovuzaContainer(const std::string& path);
// The document of a file of the configuration program: the container's text, or else the file
// itself as plain XML when it looks like XML. Raises Exception naming the file when the file
// cannot be read, when it is neither (saying which check of the container failed), or when its
// text inflates beyond SystemTextLimit. Damage of the line XML is left to the document's Damage.
void ReadSystemDocument(const std::string& path, TXMLFile& document);
// Plain XML: the first byte that is no blank (after a UTF-8 byte order mark) is "<".
bool LooksLikePlainXml(const std::string& path);
// Writes the data (compressed or not, as the caller made it) as a "VAROVUZA" container; raises
// Exception when the file cannot be written, and the old file then stays as it was.
void SaveVarovuzaContainer(const std::string& path, const std::string& data);
// Whether the file is a "VAROVUZA" container (also one whose text inflates beyond the bound),
// without decompressing the system file's text inside it.
bool IsVarovuzaContainer(const std::string& path);

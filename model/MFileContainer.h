#pragma once
// The container of the configuration program's own files (system, network and modem files):
// the data behind the file ID "VAROVUZA" in the suite's protected container, a system file's data
// compressed first. The configuration program writes them; it and the monitoring program read
// them.
//
// Threads: any; each call works on its own objects. Outside input: a damaged or foreign file is
// no container (nullopt) and is then read as plain text by the callers.
#include <optional>
#include <string>

class TXMLFile;

// The text a "VAROVUZA" container holds, decompressed when its data is compressed and taken as
// it stands otherwise (network and modem files); nullopt when the file is no such container.
std::optional<std::string> ReadVarovuzaContainer(const std::string& path);
// The document of a file of the configuration program: the container's text, or else the file
// itself as plain XML. Raises Exception when the file cannot be read.
void ReadSystemDocument(const std::string& path, TXMLFile& document);
// Writes the data (compressed or not, as the caller made it) as a "VAROVUZA" container; raises
// Exception when the file cannot be written, and the old file then stays as it was.
void SaveVarovuzaContainer(const std::string& path, const std::string& data);
// Whether the file is a "VAROVUZA" container, without unpacking its data.
bool IsVarovuzaContainer(const std::string& path);

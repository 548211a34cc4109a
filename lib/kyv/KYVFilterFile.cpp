#include "KYVFilterFile.h"

#include "AtomicFile.h"
#include "DebugTrace.h"
#include "Exception.h"
#include "FileTools.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace {

// Texts keep their bytes as written: line ends and blanks inside names and comments are not
// normalised, so that a written file reads back unchanged. Declarations, comments and document
// type declarations are skipped.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata_single;

// The bytes are taken as they stand whatever a declaration says: names and comments are 8-bit
// texts, and what the writer put in comes back out.
pugi::xml_parse_result ParseFilterXml(const std::string& text, pugi::xml_document& document)
{
    return document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
}

// Where a text stops being XML, as a reader finds it in an editor: its line among the file's
// lines, and whether that is where the file ends, as in a file cut short.
std::string XmlDamage(const std::string& text, const pugi::xml_parse_result& result)
{
    if (text.empty())
        return "the file is empty";
    const size_t offset = std::min(static_cast<size_t>(result.offset), text.size() - 1);
    const auto at = text.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto line = std::count(text.begin(), at, '\n') + 1;
    const auto lines = std::count(text.begin(), text.end(), '\n') + (text.back() == '\n' ? 0 : 1);
    const bool atTheEnd = offset + 1 == text.size();
    return "line " + std::to_string(line) + " of " + std::to_string(lines) + (atTheEnd ? ", where the file ends" : "") +
           ": " + result.description();
}

bool HasXmlExtension(const std::string& name)
{
    return name.size() >= 4 && SameText(name.substr(name.size() - 4), ".xml");
}

// Folder texts from files made on Windows may end in a backslash.
std::string FolderWithSlash(const std::string& folder)
{
    std::string result(folder);
    if (result.back() == '\\')
        result.back() = '/';
    else if (result.back() != '/')
        result += '/';
    return result;
}

std::vector<std::string> XmlFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (!directory)
        return names;
    while (const dirent* entry = readdir(directory.get())) {
        if (HasXmlExtension(entry->d_name))
            names.push_back(entry->d_name);
    }
    // The listing's own order is arbitrary on Linux; by name the list stays the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string TKYVFilterFile::GetHeadText() const
{
    return TiraxBase::CRLF + "<PacketFilterFile>" + TiraxBase::CRLF + "<Comment>" + EscapeFilterXml(Comment, false) + "</Comment>" + TiraxBase::CRLF;
}

std::string TKYVFilterFile::GetTailText() const
{
    return TiraxBase::CRLF + "</PacketFilterFile>";
}

std::string TKYVFilterFile::GetText() const
{
    std::string text = GetHeadText();
    for (int i = 0; i < GetSetCount(); ++i)
        text += GetSet(i)->GetText();
    return text + GetTailText();
}

bool TKYVFilterFile::LoadFromFile(const std::string& path, std::string* whyNot)
{
    const auto tell = [whyNot](const std::string& why) {
        if (whyNot)
            *whyNot = why;
    };
    std::string text;
    std::string error;
    const TFileReadResult read = ReadWholeFile(path, text, &error);
    if (read == TFileReadResult::Failed) {
        DebugPrint(error);
        tell(error);
    }
    if (read != TFileReadResult::Read)
        return false;
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = ParseFilterXml(text, document); !parsed) {
        tell(XmlDamage(text, parsed));
        return false;
    }
    bool found = false;
    try {
        found = ReadXML(document);
    } catch (const Exception& error) {
        TiraxBase::ShowErrorMessage("Something wrong with the XML file: " + path + TiraxBase::CRLF + error.Message);
        tell(error.Message);
        return false;
    }
    if (found)
        FileName = path;
    return found;
}

bool TKYVFilterFile::LoadFromText(const std::string& text)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = ParseFilterXml(text, document);
    if (!result)
        throw Exception(std::string("XML error: ") + result.description() + " at offset " + IntToStr(result.offset));
    return ReadXML(document);
}

bool TKYVFilterFile::ReadXML(const pugi::xml_document& document)
{
    bool found = false;
    for (const pugi::xml_node& root : document.children("PacketFilterFile")) {
        ReadFileNode(root);
        found = true;
    }
    return found;
}

void TKYVFilterFile::ReadFileNode(const pugi::xml_node& root)
{
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = child.name();
        if (name == "Comment")
            Comment = FilterElementText(child);
        else if (name == "PacketFilterSet")
            AddSet(std::make_unique<TKYVFilterSet>())->ReadXML(child);
    }
    LoadedText = GetText();
}

bool TKYVFilterFile::SaveToFile()
{
    const std::string text = GetText();
    if (FileName.empty() || !SaveTextSafely(FileName, text))
        return false;
    LoadedText = text;
    return true;
}

bool TKYVFilterFile::Rename(const std::string& newName)
{
    // Only a plain name: the file stays in its folder.
    if (newName.empty() || newName == "." || newName == ".." || newName.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    if (newName == GetFileName())
        return true;
    const std::string target = GetDirectory() + newName;
    if (!RenameFileWithoutReplacing(FileName, target))
        return false;
    FileName = target;
    return true;
}

std::string TKYVFilterFile::GetDirectory() const
{
    return ExtractDirectory(FileName);
}

std::string TKYVFilterFile::GetFileName() const
{
    return ExtractFileName(FileName);
}

std::string TKYVFilterFile::GetCaption() const
{
    return GetFileName() + (IsModified() ? " *" : "");
}

bool TKYVFilterFileCollection::IsModified() const
{
    for (int i = 0; i < GetFileCount(); ++i) {
        if (GetFile(i)->IsModified())
            return true;
    }
    return false;
}

void TKYVFilterFileCollection::LoadDirectory(const std::string& folder)
{
    LeftOut.clear();
    if (folder.empty())
        return;
    const std::string path = FolderWithSlash(folder);
    const std::vector<std::string> names = XmlFileNames(path);
    if (names.empty())
        return;
    Clear();
    for (const std::string& name : names) {
        auto file = std::make_unique<TKYVFilterFile>();
        std::string whyNot;
        if (file->LoadFromFile(path + name, &whyNot))
            Files.Add(std::move(file));
        else if (!whyNot.empty())
            LeftOut.push_back({name, whyNot});
    }
}

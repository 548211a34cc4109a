/*
 * Holds an INI file in memory as a list of sections with lists of entries, keeping the file's
 * order. Next to each list stands an index from upper-case name to position, which makes lookups
 * ignore letter case and must be kept in step with the list. Loading goes from LoadFile through
 * SetStrings to SectionFor and AddEntry; the typed reads and writes go through ReadString and
 * WriteString. Changes stay in memory until UpdateFile turns them into text with GetStrings and
 * replaces the file's content.
 */
#include "IniFile.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SysUtils.h"

namespace {

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Refuses what SetStrings could not read back as written. A name "a=b" with the value "c" would
// return as "a" with "b=c", and a line break would cut the entry in two. An '=' in a value does no
// harm, since the first one on the line separates.
void CheckStorable(const std::string& fileName, const std::string& section, const std::string& name,
                   const std::string& value)
{
    // Trimmed because SetStrings trims the line too: " ;x" would come back as a comment.
    const std::string trimmedName = Trim(name);
    const bool badName = trimmedName.empty() || trimmedName[0] == ';' || trimmedName[0] == '[' ||
                         name.find('=') != std::string::npos || HasLineBreak(name);
    if (HasLineBreak(section) || badName || HasLineBreak(value))
        throw Exception("Cannot store the setting \"" + name + "\" of section \"" + section + "\" in " +
                        (fileName.empty() ? std::string("the settings") : fileName) +
                        ": line breaks, and in names also '=' or a leading ';' or '[', cannot be stored");
}

} // namespace

TMemIniFile::TMemIniFile(const std::string& fileName) : Name(fileName) { LoadFile(); }

// Without reload the settings in memory stay and the next UpdateFile writes them under the new
// name; with it they are dropped for what that file holds.
void TMemIniFile::Rename(const std::string& fileName, bool reload)
{
    Name = fileName;
    if (reload)
        LoadFile();
}

void TMemIniFile::Clear()
{
    Sections.clear();
    SectionsByName.clear();
}

void TMemIniFile::LoadFile()
{
    Clear();
    std::string bytes;
    std::string error;
    const TFileReadResult result = ReadWholeFile(Name, bytes, &error);
    // Only Failed raises, and by then the old settings are already cleared. After another result
    // the bytes are parsed as they are, and empty bytes give no sections.
    if (result == TFileReadResult::Failed)
        throw Exception(error);
    // Editors on Windows start a UTF-8 file with a byte-order mark; it is no part of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    TStringList lines;
    lines.SetText(bytes);
    SetStrings(lines);
}

// Comments, lines without '=' and entries ahead of the first section header are skipped and not
// remembered, so a later UpdateFile writes the file without them.
void TMemIniFile::SetStrings(const TStringList& lines)
{
    Clear();
    // Points into Sections, which may move when a section is added. That is harmless here because
    // each call of SectionFor sets the pointer anew.
    TSection* current = nullptr;
    for (const std::string& line : lines) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[' && text.back() == ']') {
            // A header that repeats an earlier name, in whatever letter case, continues that first
            // section.
            current = &SectionFor(Trim(text.substr(1, text.size() - 2)));
            continue;
        }
        // The first '=' separates, so "a=b=c" is the name "a" with the value "b=c".
        const size_t equals = text.find('=');
        if (current && equals != std::string::npos)
            AddEntry(*current, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    }
}

void TMemIniFile::GetStrings(TStringList& lines) const
{
    lines.Clear();
    for (const TSection& section : Sections) {
        lines.Add("[" + section.Name + "]");
        for (const TEntry& entry : section.Entries)
            lines.Add(entry.Name + "=" + entry.Value);
        lines.Add("");
    }
}

void TMemIniFile::UpdateFile() const
{
    // An object without a file name can be used in memory but not saved.
    if (Name.empty())
        throw Exception("Cannot save an INI file that has no file name");
    TStringList lines;
    GetStrings(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::string error;
    if (!WriteFileAtomically(Name, text, &error))
        throw Exception(error);
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& section) const
{
    const auto found = SectionsByName.find(UpperCase(section));
    return found == SectionsByName.end() ? nullptr : &Sections[found->second];
}

// Finds or adds the section; an existing one keeps its first spelling. The reference holds only
// until a section is added or erased, since Sections may then move its elements.
TMemIniFile::TSection& TMemIniFile::SectionFor(const std::string& section)
{
    const auto found = SectionsByName.find(UpperCase(section));
    if (found != SectionsByName.end())
        return Sections[found->second];
    Sections.push_back(TSection{section, {}, {}});
    SectionsByName.emplace(UpperCase(section), Sections.size() - 1);
    return Sections.back();
}

const TMemIniFile::TEntry* TMemIniFile::FindEntry(const std::string& section, const std::string& name) const
{
    const TSection* found = FindSection(section);
    if (!found)
        return nullptr;
    const auto entry = found->ByName.find(UpperCase(name));
    return entry == found->ByName.end() ? nullptr : &found->Entries[entry->second];
}

void TMemIniFile::AddEntry(TSection& target, const std::string& name, const std::string& value)
{
    // emplace does nothing for a name already present, so the first of several equal names wins.
    // Otherwise it records the size before the push, which is the position the new entry is about
    // to take.
    if (target.ByName.emplace(UpperCase(name), target.Entries.size()).second)
        target.Entries.push_back(TEntry{name, value});
}

// Needed after an entry is erased, because later ones move up: with a, b and c at 0, 1 and 2,
// deleting b leaves c at 1 while the old index still says 2.
void TMemIniFile::IndexEntries(TSection& target)
{
    target.ByName.clear();
    for (size_t i = 0; i < target.Entries.size(); ++i)
        target.ByName.emplace(UpperCase(target.Entries[i].Name), i);
}

void TMemIniFile::IndexSections()
{
    SectionsByName.clear();
    for (size_t i = 0; i < Sections.size(); ++i)
        SectionsByName.emplace(UpperCase(Sections[i].Name), i);
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& fallback) const
{
    const TEntry* entry = FindEntry(section, name);
    return entry ? entry->Value : fallback;
}

int32_t TMemIniFile::ReadInteger(const std::string& section, const std::string& name, int32_t fallback) const
{
    // A missing entry is read as empty text, so it takes the same path to the fallback as an entry
    // with no value.
    return StrToIntDef(ReadString(section, name, ""), fallback);
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& name, bool fallback) const
{
    // A number other than 0 reads as true, not just the 1 that WriteBool stores.
    return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& name, double fallback) const
{
    return StrToFloatDef(ReadString(section, name, ""), fallback);
}

TDateTime TMemIniFile::ReadDateTime(const std::string& section, const std::string& name, TDateTime fallback) const
{
    TDateTime value = 0;
    // The text is read in the forms of the user's locale, as TryStrToDateTime knows them.
    return TryStrToDateTime(ReadString(section, name, ""), value) ? value : fallback;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    // Checked before SectionFor, so that a refused value does not leave a new empty section
    // behind.
    CheckStorable(Name, section, name, value);
    TSection& target = SectionFor(section);
    const auto found = target.ByName.find(UpperCase(name));
    // An existing entry keeps its place and the spelling of its name; only the value changes.
    if (found != target.ByName.end())
        target.Entries[found->second].Value = value;
    else
        AddEntry(target, name, value);
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& name, int32_t value)
{
    WriteString(section, name, IntToStr(value));
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& name, bool value)
{
    WriteString(section, name, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(const std::string& section, const std::string& name, double value)
{
    WriteString(section, name, FloatToStr(value));
}

void TMemIniFile::ReadSection(const std::string& section, TStringList& names) const
{
    // A section that does not exist leaves the list empty, the same as one without entries;
    // SectionExists tells them apart.
    names.Clear();
    if (const TSection* found = FindSection(section))
        for (const TEntry& entry : found->Entries)
            names.Add(entry.Name);
}

void TMemIniFile::ReadSections(TStringList& sections) const
{
    sections.Clear();
    for (const TSection& section : Sections)
        sections.Add(section.Name);
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& lines) const
{
    lines.Clear();
    if (const TSection* found = FindSection(section))
        for (const TEntry& entry : found->Entries)
            lines.Add(entry.Name + "=" + entry.Value);
}

bool TMemIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& name) const
{
    return FindEntry(section, name) != nullptr;
}

void TMemIniFile::CreateSection(const std::string& section)
{
    if (HasLineBreak(section))
        throw Exception("Cannot store the section \"" + section + "\": a line break cannot be stored");
    // Does nothing if the section is there already. A new one is saved even while empty, and
    // SectionExists then reports it.
    SectionFor(section);
}

void TMemIniFile::EraseSection(const std::string& section)
{
    const auto found = SectionsByName.find(UpperCase(section));
    if (found == SectionsByName.end())
        return;
    Sections.erase(Sections.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The sections behind the erased one have moved up, so their recorded positions must be
    // renewed before the next lookup.
    IndexSections();
}

// Does nothing when the section or the name is missing. The section itself stays even after its
// last entry goes, so SectionExists remains true.
void TMemIniFile::DeleteKey(const std::string& section, const std::string& name)
{
    const auto found = SectionsByName.find(UpperCase(section));
    if (found == SectionsByName.end())
        return;
    TSection& target = Sections[found->second];
    const auto entry = target.ByName.find(UpperCase(name));
    if (entry == target.ByName.end())
        return;
    target.Entries.erase(target.Entries.begin() + static_cast<std::ptrdiff_t>(entry->second));
    IndexEntries(target);
}

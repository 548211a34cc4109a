#pragma once
// The class library's in-memory INI file: sections of name=value lines, read from a file or from
// text, kept in file order, found without regard to ASCII letter case, and written back through
// an atomic save.
//
// Reading: every line is trimmed; empty lines, lines starting with ';' and lines before the
// first section are skipped; "[name]" starts a section (a repeated header continues the earlier
// section); other lines are name=value with blanks around name and value removed; a line
// without '=' is skipped; of two entries of one name the first counts.
#include "DateTime.h"
#include "StringList.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TMemIniFile {
public:
    TMemIniFile() = default;
    // Loads the file when it exists; raises Exception when it exists but cannot be read.
    explicit TMemIniFile(const std::string& fileName);

    const std::string& FileName() const { return Name; }
    // Takes the new file name; with reload the content is read from that file.
    void Rename(const std::string& fileName, bool reload);
    void Clear();
    // Replaces the content by INI text given as lines, and gives the content as lines: each
    // section's header, its name=value lines and an empty line.
    void SetStrings(const TStringList& lines);
    void GetStrings(TStringList& lines) const;
    // Saves the content to FileName atomically (the folder must exist); raises Exception with
    // the reason when the save fails, in which case the old file is unchanged.
    void UpdateFile() const;

    // Values found with an empty text count as found; only a missing value gives the default.
    std::string ReadString(const std::string& section, const std::string& name, const std::string& fallback) const;
    // Decimal, or hexadecimal after "$" or "0x"; the default for anything else.
    int32_t ReadInteger(const std::string& section, const std::string& name, int32_t fallback) const;
    // An integer: 0 is false, any other true; the default for anything else.
    bool ReadBool(const std::string& section, const std::string& name, bool fallback) const;
    // A number with '.' as decimal separator; the default for an empty or bad text.
    double ReadFloat(const std::string& section, const std::string& name, double fallback) const;
    // The form DateTimeToStr writes; the default for an empty or bad text.
    TDateTime ReadDateTime(const std::string& section, const std::string& name, TDateTime fallback) const;

    // Sections and entries are added at the end when new. A text that the file cannot hold
    // (a line break anywhere; in a name also '=', or a leading ';' or '[') raises Exception.
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, int32_t value);
    // "1" or "0".
    void WriteBool(const std::string& section, const std::string& name, bool value);
    void WriteFloat(const std::string& section, const std::string& name, double value);

    // Names of the section's entries / of all sections / the section's name=value lines.
    void ReadSection(const std::string& section, TStringList& names) const;
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(const std::string& section, TStringList& lines) const;
    // A section exists when its header does, even without entries.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& name) const;
    // Adds an empty section when there is none of that name.
    void CreateSection(const std::string& section);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& name);

private:
    struct TEntry {
        std::string Name;
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TEntry> Entries;
        std::unordered_map<std::string, size_t> ByName;  // upper-case name -> entry
    };

    void LoadFile();
    const TSection* FindSection(const std::string& section) const;
    TSection& SectionFor(const std::string& section);
    const TEntry* FindEntry(const std::string& section, const std::string& name) const;
    static void AddEntry(TSection& target, const std::string& name, const std::string& value);
    static void IndexEntries(TSection& target);
    void IndexSections();

    std::string Name;
    std::vector<TSection> Sections;
    std::unordered_map<std::string, size_t> SectionsByName;  // upper-case name -> section
};

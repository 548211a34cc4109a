#pragma once
// The per-user settings that stand in for the registry: a registry key below "Software\Tirax"
// is an INI file under TiraxConfigFolder() named by the key's parts, and the key's subkeys are
// the file's sections: "Software\Tirax\VarovUZA\1.0" is VarovUZA/1.0.ini, its subkey
// "Preferences" the section [Preferences]; "Software\Tirax\Portova\1.0" holds [Settings] and one
// section per port ([COM1], ...).
//
// Like the registry, every call works on the file as it is now: reads see what any other store
// object or program wrote, and each write reads the file, changes the one value and saves the
// file atomically at once. A missing file reads as empty; a file that exists but cannot be
// read, and any save that fails, raise Exception with the reason (the old file stays as it was).
#include "StringList.h"

#include <cstdint>
#include <string>
#include <type_traits>

class TMemIniFile;

// The INI file that stands for a registry key below "Software\Tirax" (at least one part below
// it; letter case of "Software\Tirax" ignored). XDG_CONFIG_HOME is read anew at each call.
// Raises Exception for any other key and for parts that are not plain names ("", ".", "..",
// or holding '/').
std::string SettingsFileForKey(const std::string& keyPath);

class TSettingsStore {
public:
    explicit TSettingsStore(const std::string& keyPath);

    const std::string& FileName() const { return Path; }

    // Typed reads follow the INI file's rules (TMemIniFile): the default for a missing value,
    // and for integers, truth values and numbers also for a text that is not one.
    std::string ReadString(const std::string& section, const std::string& name, const std::string& fallback) const;
    int32_t ReadInteger(const std::string& section, const std::string& name, int32_t fallback) const;
    bool ReadBool(const std::string& section, const std::string& name, bool fallback) const;
    double ReadFloat(const std::string& section, const std::string& name, double fallback) const;

    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, int32_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    void WriteFloat(const std::string& section, const std::string& name, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& name) const;
    // The subkeys (sections) in file order, and the value names of one section.
    void ReadSections(TStringList& sections) const;
    void ReadSection(const std::string& section, TStringList& names) const;

    void CreateSection(const std::string& section);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& name);

private:
    // Reads the file, applies the change and, when it reports one, saves the file.
    template <typename Change>
    void Modify(Change change);
    template <typename Value>
    void Write(void (TMemIniFile::*write)(const std::string&, const std::string&, Value), const std::string& section,
               const std::string& name, std::type_identity_t<Value> value);

    std::string Path;
};

// The class library's name for registry settings read and written section by section.
using TRegistryIniFile = TSettingsStore;

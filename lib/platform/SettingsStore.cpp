/*
 * Keeps settings in INI files, one file per key path, without caching any content between calls.
 * The constructor turns the key path into a file path once; each read then loads the file into a
 * temporary TMemIniFile and asks that. Every change goes through Modify, which loads, alters and
 * saves under one process-wide lock.
 */
#include "SettingsStore.h"

#include "ConfigFolder.h"
#include "Exception.h"
#include "IniFile.h"
#include "SysUtils.h"

#include <mutex>
#include <vector>

namespace {

// One writer at a time in this process: each write reads, changes and replaces the whole file.
std::mutex& WriteLock()
{
    // Created at the first call, which the language makes safe between threads, so stores used
    // during static initialisation find it ready.
    static std::mutex lock;
    return lock;
}

// Splits at backslashes and drops a single leading one: "\Software\Tirax\Suite" gives three parts.
// Doubled or trailing backslashes give empty parts, which are kept so that SettingsFileForKey can
// reject them.
std::vector<std::string> KeyParts(const std::string& keyPath)
{
    std::vector<std::string> parts;
    size_t start = keyPath.starts_with('\\') ? 1 : 0;
    for (;;) {
        const size_t end = keyPath.find('\\', start);
        parts.push_back(keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The parts become folder and file names, so one that is empty, steps through the folders or holds
// a slash would change which file is meant; a NUL would cut the path short in system calls.
bool IsPlainName(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\0') == std::string::npos;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

} // namespace

std::string SettingsFileForKey(const std::string& keyPath)
{
    const std::vector<std::string> parts = KeyParts(keyPath);
    // The size is tested first, so that parts[0] and parts[1] are read only when they exist.
    bool valid = parts.size() >= 3 && SameText(parts[0], "Software") && SameText(parts[1], "Tirax");
    for (size_t i = 2; valid && i < parts.size(); ++i)
        valid = IsPlainName(parts[i]);
    if (!valid)
        throw Exception("Invalid settings key \"" + keyPath + "\": expected a key below Software\\Tirax");
    std::string path = TiraxConfigFolder();
    // These parts keep their spelling, unlike the first two, which are compared without regard to
    // case; on a case-sensitive file system two spellings name two files.
    for (size_t i = 2; i < parts.size(); ++i)
        path += "/" + parts[i];
    return path + ".ini";
}

TSettingsStore::TSettingsStore(const std::string& keyPath) : Path(SettingsFileForKey(keyPath)) {}

// The lock is taken before the file is loaded: two writers starting from the same old content
// would otherwise lose one of the changes. It is not recursive, so a change must not call another
// writing method of any store. When the change returns false, neither the folder nor the file is
// touched.
template <typename Change>
void TSettingsStore::Modify(Change change)
{
    std::lock_guard<std::mutex> guard(WriteLock());
    TMemIniFile file(Path);
    if (!change(file))
        return;
    EnsureFolderExists(FolderOf(Path));
    file.UpdateFile();
}

std::string TSettingsStore::ReadString(const std::string& section, const std::string& name,
                                       const std::string& fallback) const
{
    // Reads take no lock; they rely on a save replacing the file as a whole.
    return TMemIniFile(Path).ReadString(section, name, fallback);
}

int32_t TSettingsStore::ReadInteger(const std::string& section, const std::string& name, int32_t fallback) const
{
    return TMemIniFile(Path).ReadInteger(section, name, fallback);
}

bool TSettingsStore::ReadBool(const std::string& section, const std::string& name, bool fallback) const
{
    return TMemIniFile(Path).ReadBool(section, name, fallback);
}

double TSettingsStore::ReadFloat(const std::string& section, const std::string& name, double fallback) const
{
    return TMemIniFile(Path).ReadFloat(section, name, fallback);
}

// Value is deduced from the member pointer alone. std::type_identity_t keeps the last argument out
// of the deduction, where a reference parameter and a plain argument could otherwise give two
// conflicting types.
template <typename Value>
void TSettingsStore::Write(void (TMemIniFile::*write)(const std::string&, const std::string&, Value),
                           const std::string& section, const std::string& name, std::type_identity_t<Value> value)
{
    Modify([&](TMemIniFile& file) {
        (file.*write)(section, name, value);
        // Saves even when the new value equals the old one.
        return true;
    });
}

void TSettingsStore::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    Write(&TMemIniFile::WriteString, section, name, value);
}

void TSettingsStore::WriteInteger(const std::string& section, const std::string& name, int32_t value)
{
    Write(&TMemIniFile::WriteInteger, section, name, value);
}

void TSettingsStore::WriteBool(const std::string& section, const std::string& name, bool value)
{
    Write(&TMemIniFile::WriteBool, section, name, value);
}

void TSettingsStore::WriteFloat(const std::string& section, const std::string& name, double value)
{
    Write(&TMemIniFile::WriteFloat, section, name, value);
}

bool TSettingsStore::SectionExists(const std::string& section) const { return TMemIniFile(Path).SectionExists(section); }

bool TSettingsStore::ValueExists(const std::string& section, const std::string& name) const
{
    return TMemIniFile(Path).ValueExists(section, name);
}

void TSettingsStore::ReadSections(TStringList& sections) const { TMemIniFile(Path).ReadSections(sections); }

void TSettingsStore::ReadSection(const std::string& section, TStringList& names) const
{
    TMemIniFile(Path).ReadSection(section, names);
}

void TSettingsStore::CreateSection(const std::string& section)
{
    Modify([&](TMemIniFile& file) {
        // An existing section is left as it is, and the file is not rewritten.
        if (file.SectionExists(section))
            return false;
        file.CreateSection(section);
        return true;
    });
}

void TSettingsStore::EraseSection(const std::string& section)
{
    Modify([&](TMemIniFile& file) {
        // Nothing to erase means no save, so a missing file is not created by erasing from it.
        if (!file.SectionExists(section))
            return false;
        file.EraseSection(section);
        return true;
    });
}

void TSettingsStore::DeleteKey(const std::string& section, const std::string& name)
{
    Modify([&](TMemIniFile& file) {
        // As in EraseSection, a missing value leaves the file untouched.
        if (!file.ValueExists(section, name))
            return false;
        file.DeleteKey(section, name);
        return true;
    });
}

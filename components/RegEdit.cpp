/*
 * Answers registry-style calls from settings files. A key is first turned into a KeyPlace: the
 * file that holds its subkeys and, for deeper keys, the section of the parent's file that holds
 * its values. Reading and writing values then depend on the key existing, so a new key needs
 * CreateKey before its first SetValueInt or SetValueStr.
 */
#include "RegEdit.h"

#include "IniFile.h"
#include "SettingsStore.h"
#include "StringList.h"
#include "SysUtils.h"

#include <filesystem>
#include <optional>

namespace {

// Where a key lives: its own file (holding its subkeys) and, for keys at least two parts below
// "Software\Tirax", the section of its parent's file that holds its values.
struct KeyPlace {
    std::string OwnFile;
    std::optional<std::string> ParentKey;
    std::string Section;
};

// Turns the exception for a key that has no settings file into an empty optional, so PlaceOfKey
// can use the lookup as a test.
std::optional<std::string> FileOfKey(const std::string& key)
{
    try {
        return SettingsFileForKey(key);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Nothing for another root or a key outside "Software\Tirax".
std::optional<KeyPlace> PlaceOfKey(std::string key, HKEY root)
{
    // A root of 0 counts as HKEY_CURRENT_USER.
    if (root != 0 && root != HKEY_CURRENT_USER)
        return std::nullopt;
    // Without this, "Software\Tirax\A\B\" would give an empty section name and the key itself as
    // its parent.
    while (key.ends_with('\\'))
        key.pop_back();
    const std::optional<std::string> ownFile = FileOfKey(key);
    if (!ownFile)
        return std::nullopt;
    KeyPlace place{*ownFile, std::nullopt, std::string()};
    // For "Software\Tirax\A\B" the parent is "Software\Tirax\A" and the section is "B". When the
    // parent has no settings file, ParentKey stays empty, and such a key can hold subkeys but no
    // values.
    const size_t lastSeparator = key.rfind('\\');
    const std::string parent = key.substr(0, lastSeparator);
    if (FileOfKey(parent)) {
        place.ParentKey = parent;
        place.Section = key.substr(lastSeparator + 1);
    }
    return place;
}

// Either trace is enough: the key's own file, or its section in the parent's file. The error_code
// overload makes a failed file check count as "no file" instead of raising, and the section then
// decides.
bool PlaceExists(const KeyPlace& place)
{
    std::error_code ignored;
    if (std::filesystem::is_regular_file(place.OwnFile, ignored))
        return true;
    return place.ParentKey && TSettingsStore(*place.ParentKey).SectionExists(place.Section);
}

std::optional<KeyPlace> ExistingKey(const std::string& key, HKEY root)
{
    std::optional<KeyPlace> place = PlaceOfKey(key, root);
    if (place && !PlaceExists(*place))
        place.reset();
    return place;
}

int32_t IntegerValue(const std::string& text, const std::string& name)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw ERegistryException("Invalid data type for '" + name + "'");
    return value;
}

// The value of an existing key; raises when it is not there.
std::string ReadValue(const KeyPlace& place, const std::string& name)
{
    if (place.ParentKey) {
        const TMemIniFile file(SettingsFileForKey(*place.ParentKey));
        if (file.ValueExists(place.Section, name))
            return file.ReadString(place.Section, name, std::string());
    }
    throw ERegistryException("Failed to get data for '" + name + "'");
}

// The store and section that take the values of an existing key; raises for any other key.
TSettingsStore WritableKey(const std::string& key, const std::string& name, HKEY root, std::string& section)
{
    const std::optional<KeyPlace> place = ExistingKey(key, root);
    if (!place || !place->ParentKey)
        throw ERegistryException("Failed to set data for '" + name + "'");
    section = place->Section;
    return TSettingsStore(*place->ParentKey);
}

// A numeric comparison raises when the stored value is not an integer, and that ends the search in
// GetKeyName.
bool ValueMatches(const std::string& value, const std::string& name, const std::string& wanted, bool numeric)
{
    if (numeric)
        return IntegerValue(value, name) == StrToInt(wanted);
    return value == wanted;
}

} // namespace

bool TRegEdit::KeyExists(const std::string& key, HKEY root) const { return ExistingKey(key, root).has_value(); }

bool TRegEdit::ValueExists(const std::string& key, const std::string& name, HKEY root) const
{
    const std::optional<KeyPlace> place = ExistingKey(key, root);
    return place && place->ParentKey && TSettingsStore(*place->ParentKey).ValueExists(place->Section, name);
}

// A missing key gives 0, but a missing value in an existing key raises, as does a value that is
// not an integer.
int32_t TRegEdit::GetValueInt(const std::string& key, const std::string& name, HKEY root) const
{
    const std::optional<KeyPlace> place = ExistingKey(key, root);
    if (!place)
        return 0;
    return IntegerValue(ReadValue(*place, name), name);
}

void TRegEdit::SetValueInt(const std::string& key, const std::string& name, int32_t value, HKEY root) const
{
    std::string section;
    // WritableKey fills section before WriteInteger receives it, because since C++17 the object
    // expression is evaluated before the arguments of the call.
    WritableKey(key, name, root, section).WriteInteger(section, name, value);
}

void TRegEdit::SetValueStr(const std::string& key, const std::string& name, const std::string& value,
                           HKEY root) const
{
    std::string section;
    WritableKey(key, name, root, section).WriteString(section, name, value);
}

void TRegEdit::SetValueBool(const std::string& key, const std::string& name, bool value, HKEY root) const
{
    SetValueInt(key, name, value ? 1 : 0, root);
}

// Looks at the direct subkeys, which are the sections of the key's own file, and returns the first
// match in the order ReadSections lists them. A missing key and a search without a match both give
// "0".
std::string TRegEdit::GetKeyName(const std::string& key, const std::string& name, const std::string& wanted,
                                 bool numeric, HKEY root) const
{
    const std::optional<KeyPlace> place = ExistingKey(key, root);
    if (!place)
        return "0";
    // One reading of the file serves every subkey.
    const TMemIniFile file(place->OwnFile);
    TStringList subkeys;
    file.ReadSections(subkeys);
    for (int i = 0; i < subkeys.Count(); ++i) {
        const std::string& subkey = subkeys[i];
        if (file.ValueExists(subkey, name) &&
            ValueMatches(file.ReadString(subkey, name, std::string()), name, wanted, numeric))
            return subkey;
    }
    return "0";
}

bool TRegEdit::CreateKey(const std::string& key, const std::string& subkey, HKEY root) const
{
    try {
        const std::optional<KeyPlace> place = PlaceOfKey(key + "\\" + subkey, root);
        if (!place || !place->ParentKey)
            return false;
        TSettingsStore(*place->ParentKey).CreateSection(place->Section);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Removes the deeper levels first and the key's own section last. An exception part-way returns
// false, with the earlier removals already done.
bool TRegEdit::DeleteKey(const std::string& key, const std::string& subkey, HKEY root) const
{
    try {
        const std::optional<KeyPlace> place = PlaceOfKey(key + "\\" + subkey, root);
        if (!place || !place->ParentKey || !PlaceExists(*place))
            return false;
        // The key's subkeys live in its own file, theirs in the folder beside it: all go with it.
        std::filesystem::path ownFile(place->OwnFile);
        // replace_extension() without an argument drops the extension, so a file "B.ini" would
        // give the folder "B". It changes the path in place, hence the copy. A folder that is not
        // there is no error.
        std::filesystem::remove_all(std::filesystem::path(ownFile).replace_extension());
        std::filesystem::remove(ownFile);
        TSettingsStore store(*place->ParentKey);
        // A key may exist through its own file alone, with no section to erase.
        if (store.SectionExists(place->Section))
            store.EraseSection(place->Section);
        return !PlaceExists(*place);
    } catch (const std::exception&) {
        return false;
    }
}

// True means that the key exists, whether or not it held the value.
bool TRegEdit::DeleteValue(const std::string& key, const std::string& name, HKEY root) const
{
    const std::optional<KeyPlace> place = ExistingKey(key, root);
    if (!place)
        return false;
    if (place->ParentKey)
        TSettingsStore(*place->ParentKey).DeleteKey(place->Section, name);
    return true;
}

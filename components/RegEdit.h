#pragma once
// Single reads and writes of the per-user settings that stand in for the registry, each one a
// complete call that keeps nothing open.
//
// Keys map as the settings store maps them: the key "Software\Tirax\A\B" is the section [B] of
// the file A.ini, and a key's subkeys are the sections of the file the key names (the subkeys of
// "Software\Tirax\Portova\1.0" are the sections of Portova/1.0.ini). A key exists when its
// section or its file does. Only the current user's settings are there: a root other than null
// or HKEY_CURRENT_USER, and a key outside "Software\Tirax", is a key that does not exist.
//
// Failures: reads of a missing key give the results below; reading a missing or non-integer
// value as an integer, and writing into a key that does not exist, raise ERegistryException; a
// settings file that cannot be read or saved raises the store's Exception (the old file stays).
// CreateKey and DeleteKey report every failure as false. Any thread; the store serialises writes.
#include "Exception.h"

#include <cstdint>
#include <string>

// The predefined root keys; null stands for HKEY_CURRENT_USER.
using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegEdit {
public:
    bool KeyExists(const std::string& key, HKEY root = 0) const;
    bool ValueExists(const std::string& key, const std::string& name, HKEY root = 0) const;
    // 0 when the key does not exist; raises when the value is missing or no integer.
    int32_t GetValueInt(const std::string& key, const std::string& name, HKEY root = 0) const;
    // The key must exist; it is not created.
    void SetValueInt(const std::string& key, const std::string& name, int32_t value, HKEY root = 0) const;
    void SetValueStr(const std::string& key, const std::string& name, const std::string& value, HKEY root = 0) const;
    // Stored as the integer 1 or 0.
    void SetValueBool(const std::string& key, const std::string& name, bool value, HKEY root = 0) const;
    // The first subkey (in file order) whose value `name` equals `wanted`: as integers when numeric
    // (a wanted text that is no integer raises EConvertError once a subkey holds the value), else
    // as texts with letter case counting. "0" when none does or the key does not exist.
    std::string GetKeyName(const std::string& key, const std::string& name, const std::string& wanted, bool numeric,
                           HKEY root = 0) const;
    // The key key\subkey; true when it exists afterwards (also when it was there already).
    bool CreateKey(const std::string& key, const std::string& subkey, HKEY root = 0) const;
    // Erases the key key\subkey with its values and all its subkeys; false when it was not there or
    // is still there afterwards.
    bool DeleteKey(const std::string& key, const std::string& subkey, HKEY root = 0) const;
    // True when the key exists, whether or not it held the value.
    bool DeleteValue(const std::string& key, const std::string& name, HKEY root = 0) const;
};

#pragma once
// The suite's keys and words that used to be built into the programs (container keys and their
// check-sum constants, the identifier file's key, the scrambling key of version 1.0 files,
// service-mode words): tirax/Suite.ini, section [Keys]. Every program reads them here; callers
// pass the built-in value as default, so files stay compatible when Suite.ini names none.
// The file is read at each call, so a change applies from the next use on.
#include <cstdint>
#include <string>

std::string SuiteKey(const std::string& name, const std::string& defaultValue);
// Decimal, or hexadecimal after "$" or "0x"; the default when missing or not a number.
int32_t SuiteKeyInt(const std::string& name, int32_t defaultValue);

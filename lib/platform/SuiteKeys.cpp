/*
 * Looks up a named text or number in one fixed section of the suite's settings, building a new
 * store for each call and handing the caller's default on to it.
 */
#include "SuiteKeys.h"

#include "SettingsStore.h"

namespace {

const char* const kSuiteKey = "Software\\Tirax\\Suite";
const char* const kKeysSection = "Keys";

} // namespace

std::string SuiteKey(const std::string& name, const std::string& defaultValue)
{
    return TSettingsStore(kSuiteKey).ReadString(kKeysSection, name, defaultValue);
}

int32_t SuiteKeyInt(const std::string& name, int32_t defaultValue)
{
    return TSettingsStore(kSuiteKey).ReadInteger(kKeysSection, name, defaultValue);
}

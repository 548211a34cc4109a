#pragma once
// How the version 1.0 readers of the model read their INI sections.
#include "StringList.h"

#include <string>

class TMemIniFile;

namespace MIniValues {

// The value as a comma list in the string list's form (items with blanks or commas quoted).
TStringList ReadList(const TMemIniFile& file, const std::string& section, const std::string& name);
// A modem's own section: "MODEM" or a modem ID.
bool IsModemSection(const std::string& section);

} // namespace MIniValues

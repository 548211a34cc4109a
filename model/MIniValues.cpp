/*
 * Helps the version 1.0 readers to split comma lists and tell modem sections apart; a missing
 * value gives an empty list.
 */
#include "MIniValues.h"

#include "IniFile.h"
#include "MObjectID.h"

namespace MIniValues {

TStringList ReadList(const TMemIniFile& file, const std::string& section, const std::string& name)
{
    TStringList list;
    list.SetCommaText(file.ReadString(section, name, ""));
    return list;
}

bool IsModemSection(const std::string& section)
{
    return section == "MODEM" || IsIDOfType(section, otModem);
}

} // namespace MIniValues

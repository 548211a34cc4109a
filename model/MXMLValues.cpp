#include "MXMLValues.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <cstdint>

namespace MXMLValues {

const char* FlagText(bool flag)
{
    return flag ? "1" : "0";
}

bool IsPositiveInteger(const std::string& text)
{
    int32_t value = 0;
    return TryStrToInt(text, value) && value > 0;
}

bool ReadIdentifier(const TXMLNode& element, const std::string& what, const std::string& text, uint16_t& id)
{
    if (TryReadIdentifier(text, id))
        return true;
    // A part that is no integer has always ended the load with its error; other texts would read
    // as an identifier the file never named (1000000.1000000 as 15.4095).
    StringToIdentifier(text);
    element.NoteDamage(what + text + " is no identifier");
    return false;
}

void ReadTimeStamp(const TXMLNode& element, const char* name, const std::string* text, TDateTime& stamp)
{
    if (text == nullptr)
        return;
    if (text->empty())
        stamp = 0; // never
    else if (!TiraxBase::TryTimeStampText(*text, stamp))
        element.NoteDamage("the time stamp <" + std::string(name) + ">" + *text + " is no date and time");
}

} // namespace MXMLValues

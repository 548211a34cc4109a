/*
 * Converts a kind and number to five characters and back.
 */
#include "MIOAddress.h"

#include "SysUtils.h"
#include "TiraxBase.h"

std::string TMIOAddress::GetText() const
{
    // Kind 1 and Number 42 give "1002A", which SetText reads back.
    return TiraxBase::IntToHexFixed(static_cast<uint32_t>(Kind), 1) +
           TiraxBase::IntToHexFixed(static_cast<uint32_t>(Number), 4);
}

void TMIOAddress::SetText(const std::string& text)
{
    if (text.size() != 5)
        return;
    Kind = static_cast<int8_t>(StrToInt(text.substr(0, 1)));
    Number = static_cast<int32_t>(TiraxBase::StringHexToInt(text.substr(1)));
}

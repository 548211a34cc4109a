#include "MXMLValues.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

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

TDateTime ReadTimeStamp(const std::string& text)
{
    try {
        return TiraxBase::TimeStampText(text);
    } catch (const EConvertError&) {
        return 0;
    }
}

} // namespace MXMLValues

#include "MMLogEntry.h"

#include "SysUtils.h"

namespace {

int32_t WholeNumber(const std::string& text)
{
    int32_t number = 0;
    if (!TryStrToInt(text, number))
        throw NotANumberException();
    return number;
}

bool IsInTenthsOfVolts(uint16_t id)
{
    return id == SupplyVoltageKyvId || id == VoltageKyvId || id == VoltageAltKyvId;
}

} // namespace

TMMLogEntry::TMMLogEntry() : Time(Now())
{
}

double TMMLogEntry::NumericValue() const
{
    if (Value.empty())
        throw NotANumberException();
    const uint16_t id = static_cast<uint16_t>(KyvID);
    if (id == LinkRssiKyvId)
        return WholeNumber(Trim(Value.substr(0, 4)));
    if (IsInTenthsOfVolts(id))
        return WholeNumber(Value) / 10.0;
    return WholeNumber(Value);
}

std::string TMMLogEntry::LinkPartnerText() const
{
    return static_cast<uint16_t>(KyvID) == LinkRssiKyvId && Kind == 'M' ? OtherModem.Name : std::string();
}

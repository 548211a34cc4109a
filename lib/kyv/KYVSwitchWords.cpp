/*
 * Builds a temporary TKYVParameter for an identifier and lets it translate between words and value
 * bytes, so no word is spelled here. A switch is written by making its word, sending it through
 * the module and comparing the reply with what was sent.
 */
#include "KYVSwitchWords.h"

#include "KYVCommModule.h"
#include "KYVParameter.h"

namespace {

TKYVParameter ParameterOf(uint16_t id)
{
    TKYVParameter parameter;
    parameter.SetID(id);
    return parameter;
}

} // namespace

std::string SwitchWord(uint16_t id, bool on)
{
    TKYVParameter parameter = ParameterOf(id);
    parameter.SetRawValue(std::string(1, on ? '\x01' : '\x00'));
    return parameter.GetValue();
}

bool SameParameterValue(uint16_t id, const std::string& first, const std::string& second)
{
    TKYVParameter a = ParameterOf(id);
    TKYVParameter b = ParameterOf(id);
    // Both texts must be exact before their bytes are compared; otherwise a fallback value could
    // make two different texts look equal.
    if (!a.IsExactValueText(first) || !b.IsExactValueText(second))
        return first == second;
    a.SetValue(first);
    b.SetValue(second);
    return a.GetRawValue() == b.GetRawValue();
}

bool SetValueAccepted(TKYVCommModule& module, uint16_t address, uint16_t id, const std::string& text)
{
    return SameParameterValue(id, text, module.SetValueReply(address, id, text));
}

bool SetSwitch(TKYVCommModule& module, uint16_t address, uint16_t id, bool on)
{
    return SetValueAccepted(module, address, id, SwitchWord(id, on));
}

#include "KYVValue.h"

namespace {

constexpr char kNotFoundText[] = "Not found in list";

// Appends every found value of the wanted identifier whose text differs; false when none has it.
bool AppendDifferentValues(const TKYVValue& wanted, const TdKYVValues& found, TdKYVValues& result)
{
    bool seen = false;
    for (const TKYVValue& value : found) {
        if (value.Id != wanted.Id)
            continue;
        seen = true;
        if (value.Value != wanted.Value)
            result.push_back(value);
    }
    return seen;
}

} // namespace

TdKYVValues GetChangedValues(const TdKYVValues& wanted, const TdKYVValues& found)
{
    TdKYVValues result;
    for (const TKYVValue& value : wanted)
        if (!AppendDifferentValues(value, found, result))
            result.emplace_back(value.Id, kNotFoundText);
    return result;
}

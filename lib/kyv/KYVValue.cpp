/*
 * Compares and filters lists of parameter values after an exchange with a modem. Both functions
 * build new lists and leave their inputs unchanged.
 */
#include "KYVValue.h"

#include "KYVPacket.h"

namespace {

constexpr char kNotFoundText[] = "Not found in list";

// Appends every found value of the wanted identifier whose text differs; false when none has it.
bool AppendDifferentValues(const TKYVValue& wanted, const TdKYVValues& found, TdKYVValues& result)
{
    bool seen = false;
    for (const TKYVValue& value : found) {
        if (value.Id != wanted.Id)
            continue;
        // Set for an equal value too, so the caller can tell "came back unchanged" from "did not
        // come back".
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

TKYVReadAll SplitReadAll(const TdKYVValues& received, int announced)
{
    constexpr uint16_t kTimeOutPlaceholder = 0xFFFF;
    TKYVReadAll read;
    read.Values.reserve(received.size());
    for (const TKYVValue& value : received) {
        if (value.Id != KYV_END_OF_LIST_ID && value.Id != kTimeOutPlaceholder)
            read.Values.push_back(value);
    }
    // Looks at the unfiltered list, since the loop above has dropped the marker from read.Values.
    const bool endedOnMarker = !received.empty() && received.back().Id == KYV_END_OF_LIST_ID;
    const auto count = static_cast<int64_t>(read.Values.size());
    // With 10 announced, 10 or 9 values pass. The subtraction is done in 64 bits so that it cannot
    // overflow for the smallest int.
    read.Complete = endedOnMarker && (count == announced || count == static_cast<int64_t>(announced) - 1);
    return read;
}

/*
 * Supplies what both routing kinds share: the lists of settings that matter between modems, the
 * comparison of foreign values with a modem's own, and the frame of the to-do list build.
 * RebuildTodoList clears the list and then runs the concrete kind's AppendTodoItems under Lock,
 * which can use AppendAddressFix for its address step. The comparison first looks up by identifier
 * how a difference counts and only then looks at the two texts. CreateTopology picks the concrete
 * class.
 */
#include "MNetworkTopology.h"

#include "MModem.h"
#include "MSourceRoutingTopology.h"
#include "MTransparentTopology.h"
#include "MUsedValues.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <mutex>

namespace {

// How a value read from other hardware is compared with the modem's own.
enum class Difference { Text, Larger, Smaller, None };

Difference DifferenceOf(uint16_t id)
{
    switch (id) {
    case 0x5105: // 5.261
    case 0x9105: // 9.261
    case 0x9128: // 9.296
        return Difference::Text;
    case 0x5107: // 5.263
    case 0x5109: // 5.265
    case 0x9129: // 9.297
    case 0x912B: // 9.299
        return Difference::Larger;
    case 0x5108: // 5.264
    case 0x510A: // 5.266
    case 0x912A: // 9.298
    case 0x912C: // 9.300
        return Difference::Smaller;
    default: return Difference::None;
    }
}

bool Matters(Difference difference, const std::string& own, const std::string& other)
{
    if (difference == Difference::None)
        return false;
    // Larger means that a higher foreign value matters: own 10 against 20 is reported, own 20
    // against 10 is not. Smaller works the other way round, and equal numbers are not reported in
    // either case.
    if (difference == Difference::Text)
        return own != other;
    int32_t ownNumber = 0;
    int32_t otherNumber = 0;
    if (!TryStrToInt(own, ownNumber) || !TryStrToInt(other, otherNumber))
        return true; // e.g. "[unsupported]": cannot be shown compatible
    return difference == Difference::Larger ? ownNumber < otherNumber : ownNumber > otherNumber;
}

TdKYVValues EmptyValues(std::initializer_list<uint16_t> ids)
{
    TdKYVValues values;
    for (uint16_t id : ids)
        values.emplace_back(id, "");
    return values;
}

} // namespace

TMNetworkTopology::~TMNetworkTopology()
{
    ClearTodoList();
}

void TMNetworkTopology::ClearTodoList()
{
    // The lock is taken here, so a caller must not already hold it.
    std::lock_guard<TCriticalSection> guard(Lock);
    TodoList.Clear();
}

TdKYVValues TMNetworkTopology::GetCompatibilityValues()
{
    return EmptyValues({0x110E /* 1.270 */, 0x1100 /* 1.256 */, 0x1101 /* 1.257 */, 0x118B /* 1.395 */,
                        0x1309 /* 1.777 */, StringToIdentifier("1.410")});
}

TdKYVValues TMNetworkTopology::GetCommonValues()
{
    // The top four bits are the number before the dot and the other twelve the number after it:
    // 0x5107 is 5 and 0x107, which is 263.
    return EmptyValues({0x9105 /* 9.261 */, 0x5107 /* 5.263 */, 0x5108 /* 5.264 */, 0x5109 /* 5.265 */,
                        0x510A /* 5.266 */, 0x9128 /* 9.296 */, 0x9129 /* 9.297 */, 0x912A /* 9.298 */,
                        0x912B /* 9.299 */, 0x912C /* 9.300 */});
}

TdKYVValues TMNetworkTopology::GetRadioSettings()
{
    return GetCompatibilityValues();
}

TdKYVValues TMNetworkTopology::FilterChangedValues(TMModem* modem, const TdKYVValues& values)
{
    TdKYVValues changed;
    for (const TKYVValue& value : values) {
        // Without a modem there is nothing to compare with, so the whole list comes back.
        if (modem == nullptr || !modem->GetProperties().HasProperty(value.Id)) {
            changed.push_back(value);
            continue;
        }
        // An identifier that DifferenceOf does not list is dropped here once the modem has the
        // property, whatever the two values are.
        if (Matters(DifferenceOf(value.Id), modem->GetProperty(value.Id)->GetValue(), value.Value))
            changed.push_back(value);
    }
    return changed;
}

void TMNetworkTopology::RebuildTodoList()
{
    // Clearing releases Lock before the build takes it again, so a reader may see an empty list in
    // between.
    ClearTodoList();
    std::lock_guard<TCriticalSection> lock(Lock);
    try {
        AppendTodoItems();
    } catch (...) {
        // The list ends early, keeping what it holds; the build reports nothing.
    }
}

bool TMNetworkTopology::AppendAddressFix(TMModem& modem, TMUsedValues& addresses)
{
    // The modem itself keeps its address here; the item only records the offer.
    const auto address = static_cast<uint32_t>(modem.GetAddress());
    if (!addresses.IsDuplicate(address) && address != 0 && address != 0xFFFF)
        return true;
    const uint32_t offered = addresses.FirstFree();
    if (offered == TMUsedValues::NoFreeAddress)
        return false;
    // Counting the offer as used keeps the next modem in the same build from being offered the
    // same address.
    addresses.Add(offered);
    TodoList.Add(MakeFixAddressItem(modem, false, std::to_string(address), std::to_string(offered)));
    return true;
}

std::shared_ptr<TMTodoFixAddress> MakeFixAddressItem(TMModem& modem, bool isTerminal, const std::string& used,
                                                     const std::string& offered)
{
    // The item names its modem by ID rather than by pointer.
    auto item = std::make_shared<TMTodoFixAddress>(modem.GetID());
    item->IsTerminal = isTerminal;
    item->UsedAddress = used;
    item->NewAddress = offered;
    return item;
}

std::unique_ptr<TMNetworkTopology> CreateTopology(TMNetwork* network, TMTopologyKind kind)
{
    switch (kind) {
    case tkSourceRouting: return std::make_unique<TMSourceRoutingTopology>(network);
    case tkTransparent: return std::make_unique<TMTransparentTopology>(network);
    }
    // Reached by a value outside the two kinds, such as 2, so a caller with an unchecked number
    // must test for null.
    return nullptr;
}

#include "MSourceRoutingTopology.h"

#include "KYVFilterSet.h"
#include "MModem.h"
#include "MNetwork.h"
#include "StringList.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr uint32_t kNoFreeAddress = 0xFFFF;
constexpr int kOwnDisplayFormat = 3;

// How often each value occurs, and the first value from 2 up that is still free. The values
// are only ever added to, so the search goes on from where it last stopped.
class UsedValues {
public:
    void Add(uint32_t value) { ++Counts[value]; }
    bool IsUsed(uint32_t value) const { return Counts.count(value) != 0; }
    bool IsDuplicate(uint32_t value) const
    {
        const auto found = Counts.find(value);
        return found != Counts.end() && found->second > 1;
    }
    // kNoFreeAddress when every address from 2 to 0xFFFE is taken.
    uint32_t FirstFree()
    {
        while (NextCandidate < kNoFreeAddress && IsUsed(NextCandidate))
            ++NextCandidate;
        return NextCandidate;
    }

private:
    std::unordered_map<uint32_t, int> Counts;
    uint32_t NextCandidate = 2;
};

std::shared_ptr<TMTodoFixAddress> FixItem(TMModem& modem, bool isTerminal, const std::string& used,
                                          const std::string& offered)
{
    auto item = std::make_shared<TMTodoFixAddress>(modem.GetID());
    item->IsTerminal = isTerminal;
    item->UsedAddress = used;
    item->NewAddress = offered;
    return item;
}


// The network's own items; false where the list ends: a network of no modem or of one.
bool AppendNetworkItems(TMTodoList& list, TMNetwork& network)
{
    const std::string networkID = network.GetID();
    if (network.GetName() == "Unnamed Network")
        list.Add(std::make_shared<TMTodoNameNetwork>(networkID));
    if (!network.NetIDSelected)
        list.Add(std::make_shared<TMTodoNetID>(networkID));
    if (network.GetModemCount() == 0) {
        list.Add(std::make_shared<TMTodoAddModem>(networkID));
        return false;
    }
    if (network.GetSettingsShown())
        list.Add(std::make_shared<TMTodoShowSettingPage>(networkID));
    if (TMModem* master = network.GetMaster(); master != nullptr && master->GetFilterSet()->GetFilterCount() == 0)
        list.Add(std::make_shared<TMTodoProtocol>(networkID));
    if (network.GetModemCount() > 1)
        return true;
    TMModem* only = network.GetModem(0);
    if (only->GetSettingsUnchanged())
        list.Add(std::make_shared<TMTodoShowSettingPage>(only->GetID()));
    if (only->IsSyncNeeded())
        list.Add(std::make_shared<TMTodoSync>(only->GetID()));
    list.Add(std::make_shared<TMTodoNewModem>(networkID));
    return false;
}

// The settings, address and terminal items of one modem; false when it needs a new address and
// none is free, which ends the list.
bool AppendModemItems(TMTodoList& list, TMModem& modem, UsedValues& addresses, const UsedValues& terminals,
                      const TKYVFilterSet& filterSet)
{
    if (modem.GetSettingsUnchanged())
        list.Add(std::make_shared<TMTodoShowSettingPage>(modem.GetID()));
    const auto address = static_cast<uint32_t>(modem.GetAddress());
    if (addresses.IsDuplicate(address) || address == 0 || address == 0xFFFF) {
        const uint32_t offered = addresses.FirstFree();
        if (offered == kNoFreeAddress)
            return false;
        addresses.Add(offered);
        list.Add(FixItem(modem, false, std::to_string(address), std::to_string(offered)));
    }
    for (int t = 0; t < modem.GetTerminalCount(); ++t) {
        const uint32_t terminal = modem.GetTerminal(t);
        if (!terminals.IsDuplicate(terminal))
            continue;
        auto item = FixItem(modem, true, filterSet.FormatValue(terminal, kOwnDisplayFormat), "0");
        item->UsedTerminal = terminal;
        list.Add(item);
    }
    if (modem.GetTerminalCount() == 0 && modem.GetRole() == mrSubstation)
        list.Add(std::make_shared<TMTodoTerminalAddress>(modem.GetID()));
    return true;
}

void AppendLinkRoutingAndSyncItems(TMTodoList& list, TMNetwork& network)
{
    for (auto it = network.ModemsBegin(); it != network.ModemsEnd(); ++it)
        if (network.GetLinkKeys((*it)->GetID(), ldAny).Count() == 0)
            list.Add(std::make_shared<TMTodoLink>((*it)->GetID()));
    if (network.IsRoutingOutOfDate())
        list.Add(std::make_shared<TMTodoCheckRouting>(network.GetID()));
    for (auto it = network.ModemsBegin(); it != network.ModemsEnd(); ++it)
        if ((*it)->IsSyncNeeded())
            list.Add(std::make_shared<TMTodoSync>((*it)->GetID()));
}

} // namespace

TMSourceRoutingTopology::TMSourceRoutingTopology(TMNetwork* network) : TMNetworkTopology(network)
{
    Kind = tkSourceRouting;
}

void TMSourceRoutingTopology::BuildTodoList()
{
    ClearTodoList();
    std::lock_guard<TCriticalSection> lock(Lock);
    try {
        AppendTodoItems();
    } catch (...) {
        // A failing step only ends the list early; the items so far stay, and nothing is shown.
    }
}

void TMSourceRoutingTopology::AppendTodoItems()
{
    if (!AppendNetworkItems(TodoList, *Network))
        return;
    UsedValues addresses;
    UsedValues terminals;
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it) {
        addresses.Add(static_cast<uint32_t>((*it)->GetAddress()));
        for (int t = 0; t < (*it)->GetTerminalCount(); ++t)
            terminals.Add((*it)->GetTerminal(t));
    }
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it)
        if (!AppendModemItems(TodoList, **it, addresses, terminals, *Network->GetFilterSet()))
            return;
    AppendLinkRoutingAndSyncItems(TodoList, *Network);
}

bool TMSourceRoutingTopology::CalculateRoutes()
{
    return false;
}

bool TMSourceRoutingTopology::GenerateRoutes(TMModem* modem)
{
    TKYVDummyProgress progress;
    return GenerateRoutes(modem, progress);
}

bool TMSourceRoutingTopology::GenerateRoutes(TMModem*, TKYVProgressTracker&)
{
    return false;
}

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
    const std::string networkID = Network->GetID();
    const uint16_t count = Network->GetModemCount();
    if (Network->GetName() == "Unnamed Network")
        TodoList.Add(std::make_shared<TMTodoNameNetwork>(networkID));
    if (!Network->NetIDSelected)
        TodoList.Add(std::make_shared<TMTodoNetID>(networkID));
    if (count == 0) {
        TodoList.Add(std::make_shared<TMTodoAddModem>(networkID));
        return;
    }
    if (Network->GetSettingsShown())
        TodoList.Add(std::make_shared<TMTodoShowSettingPage>(networkID));
    if (TMModem* master = Network->GetMaster(); master != nullptr && master->GetFilterSet()->GetFilterCount() == 0)
        TodoList.Add(std::make_shared<TMTodoProtocol>(networkID));
    if (count < 2) {
        TMModem* only = Network->GetModem(0);
        if (only->GetSettingsUnchanged())
            TodoList.Add(std::make_shared<TMTodoShowSettingPage>(only->GetID()));
        if (only->IsSyncNeeded())
            TodoList.Add(std::make_shared<TMTodoSync>(only->GetID()));
        TodoList.Add(std::make_shared<TMTodoNewModem>(networkID));
        return;
    }

    UsedValues addresses;
    UsedValues terminals;
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it) {
        addresses.Add(static_cast<uint32_t>((*it)->GetAddress()));
        for (int t = 0; t < (*it)->GetTerminalCount(); ++t)
            terminals.Add((*it)->GetTerminal(t));
    }

    const TKYVFilterSet* filterSet = Network->GetFilterSet();
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it) {
        TMModem& modem = **it;
        if (modem.GetSettingsUnchanged())
            TodoList.Add(std::make_shared<TMTodoShowSettingPage>(modem.GetID()));
        const uint32_t address = static_cast<uint32_t>(modem.GetAddress());
        if (addresses.IsDuplicate(address) || address == 0 || address == 0xFFFF) {
            const uint32_t offered = addresses.FirstFree();
            if (offered == kNoFreeAddress)
                return; // no free address: the list ends here
            addresses.Add(offered);
            TodoList.Add(FixItem(modem, false, std::to_string(address), std::to_string(offered)));
        }
        for (int t = 0; t < modem.GetTerminalCount(); ++t) {
            const uint32_t terminal = modem.GetTerminal(t);
            if (!terminals.IsDuplicate(terminal))
                continue;
            auto item = FixItem(modem, true, filterSet->FormatValue(terminal, kOwnDisplayFormat), "0");
            item->UsedTerminal = terminal;
            TodoList.Add(item);
        }
        if (modem.GetTerminalCount() == 0 && modem.GetRole() == mrSubstation)
            TodoList.Add(std::make_shared<TMTodoTerminalAddress>(modem.GetID()));
    }
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it)
        if (Network->GetLinkKeys((*it)->GetID(), ldAny).Count() == 0)
            TodoList.Add(std::make_shared<TMTodoLink>((*it)->GetID()));
    if (Network->IsRoutingOutOfDate())
        TodoList.Add(std::make_shared<TMTodoCheckRouting>(networkID));
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it)
        if ((*it)->IsSyncNeeded())
            TodoList.Add(std::make_shared<TMTodoSync>((*it)->GetID()));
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

/*
 * Turns the links of a network into the master's table of source routes, and lists what the user
 * still has to do. CalculateRoutes runs CheckNetwork first, which repairs addresses, link
 * directions and roles, and then GenerateRoutes, because routes follow the outgoing links away
 * from the master. One walk, CollectRoutes, serves both writing the table and comparing a stored
 * one, so both see the same order and the same limits. Refusal carries the reason for a failed
 * walk from AddComplete up to the report.
 */
#include "MSourceRoutingTopology.h"

#include "KYVPacket.h"
#include "KYVFilterSet.h"
#include "KYVParameterText.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkCheck.h"
#include "MProgress.h"
#include "Msetupoperations.h"
#include "MTodoItem.h"
#include "MUsedValues.h"
#include "StringList.h"
#include "TiraxBase.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr char CRLF[] = "\r\n";

void SetChoice(TMModem& modem, uint16_t id, int choice)
{
    // The value is taken from the property's own choice texts, so choice has to be a valid index
    // into them.
    TMProperty* property = modem.GetProperty(id);
    property->SetValue(property->GetChoices()[choice]);
}

// The routes in table order, the count, and every entry after the last route emptied without
// marks, so that only what the routes changed is synchronised.
void WriteRoutingTable(TMModem& modem, const std::vector<TMRoute>& routes)
{
    // Runs on through both loops. With 3 routes, 1.2048 to 1.2050 are set, the count becomes "3"
    // and 1.2051 to 1.2147 are emptied. The caller must pass at most Entries routes, which
    // AddComplete ensures.
    int entry = 0;
    for (const TMRoute& route : routes)
        modem.GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + entry++))->SetValue(route.GetText());
    modem.GetProperty(RoutingTable::Count)->SetValue(std::to_string(entry));
    for (; entry < RoutingTable::Entries; ++entry)
        modem.GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + entry))->LoadValue("");
}

bool HasOutgoingLink(TMNetwork& network, TMModem& modem)
{
    return network.GetLinkKeys(modem.GetID(), ldOutgoing).Count() > 0;
}

// The value text of a property the modem holds; empty, and nothing created, when it holds none.
std::string HeldValue(TMModem& modem, uint16_t id)
{
    return modem.GetProperties().HasProperty(id) ? modem.GetProperty(id)->GetValue() : std::string();
}

// The modem's address as GetAddress reads it, without creating the property.
uint16_t HeldAddress(TMModem& modem)
{
    if (!modem.GetProperties().HasProperty(ModemParameter::Address))
        return 0;
    return static_cast<uint16_t>(static_cast<int>(modem.GetProperty(ModemParameter::Address)->GetValueAsFloat()));
}

} // namespace

TMSourceRoutingTopology::TMSourceRoutingTopology(TMNetwork* network) : TMNetworkTopology(network)
{
    Kind = tkSourceRouting;
}

void TMSourceRoutingTopology::BuildTodoList()
{
    RebuildTodoList();
}

// Goes over the modems in several passes. The first counts addresses and terminals in the whole
// network, so that the second can recognise a duplicate whichever modem holds it. Links and
// synchronisation have passes of their own, which puts their items after all address items.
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
    // A single modem has nothing to link to, so its own settings and synchronisation are listed
    // and then the request for a second modem.
    if (count < 2) {
        TMModem* only = Network->GetModem(0);
        if (only->GetSettingsUnchanged())
            TodoList.Add(std::make_shared<TMTodoShowSettingPage>(only->GetID()));
        if (only->IsSyncNeeded())
            TodoList.Add(std::make_shared<TMTodoSync>(only->GetID()));
        TodoList.Add(std::make_shared<TMTodoNewModem>(networkID));
        return;
    }

    TMUsedValues addresses;
    TMUsedValues terminals;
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
        if (!AppendAddressFix(modem, addresses))
            return; // no free address: the list ends here
        for (int t = 0; t < modem.GetTerminalCount(); ++t) {
            const uint32_t terminal = modem.GetTerminal(t);
            // A terminal held by two modems has a count of 2, so both modems get an item and the
            // user can choose which one to change.
            if (!terminals.IsDuplicate(terminal))
                continue;
            auto item = MakeFixAddressItem(modem, true, filterSet->FormatValue(terminal, 3), "0");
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
    // Comes after the routing item because calculating routes writes parameters of the master,
    // which may then need synchronising.
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it)
        if ((*it)->IsSyncNeeded())
            TodoList.Add(std::make_shared<TMTodoSync>((*it)->GetID()));
}

// ---- network check ----

bool TMSourceRoutingTopology::CheckNetwork(TStringList* report, TKYVProgressTracker& progress)
{
    // The steps build on each other: addresses must be final before AdjustRole copies the master's
    // address into the other modems, and links must lead away from the master before roles can be
    // read from the outgoing ones.
    TMNetworkCheck check(*Network);
    check.ApplyCommonSettings(progress);

    progress.Step("Checking addresses");
    // Shared by all modems, so the first modem in network order keeps a terminal and later holders
    // lose it.
    std::unordered_set<uint32_t> usedTerminals;
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m) {
        TMModem& modem = **m;
        check.Silence(modem);
        check.CheckAddress(modem);
        // The position advances past a kept terminal only; after a removal the next terminal
        // stands at the same position. With 7, 7, 9 the second 7 is removed at position 1, and 9
        // is then examined there.
        for (int position = 0; position < modem.GetTerminalCount();) {
            const uint32_t terminal = modem.GetTerminal(position);
            if (usedTerminals.insert(terminal).second) {
                ++position;
                continue;
            }
            modem.RemoveTerminal(position);
            check.AddLine("Deleted duplicate terminal address: " + Network->GetFilterSet()->FormatValue(terminal, 3) +
                          " from modem " + modem.GetName());
        }
        // Tested after the removal, so that a substation whose last terminal was a duplicate is
        // reported as well.
        if (modem.GetTerminalCount() == 0 && modem.GetRole() == mrSubstation)
            check.AddCriticalLine("ERROR: No Terminal addresses defined in modem " + modem.GetName() + " !");
        check.CountMaster(modem);
    }

    progress.Step("Adjusting link direction");
    SettleLinkDirections();

    progress.Step("Adjusting modem roles");
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        AdjustRole(check, **m);

    // Fetched after the roles are adjusted, since AdjustRole can set the network's master.
    TMModem* master = Network->GetMaster();
    if (master != nullptr && master->GetFilterSet()->GetFilterCount() == 0)
        check.AddCriticalLine("ERROR: Network Protocol has not been selected!");
    check.ReportMasters();
    return check.Finish(report);
}

// Walks breadth-first from the master and turns round each unsettled link that points into a
// visited modem. Take master M with the links A to M and B to A: at M the first becomes M to A and
// A is queued; at A that link is settled and stays, while the second becomes A to B.
void TMSourceRoutingTopology::SettleLinkDirections()
{
    // Marks left by an earlier run would make the walk skip links that have to be turned.
    for (auto link = Network->LinksBegin(); link != Network->LinksEnd(); ++link)
        (*link)->DirectionSettled = false;
    TMModem* current = Network->GetMaster();
    if (current == nullptr)
        return;
    // No list of visited modems: a modem is visited once per link into it that the walk passes,
    // and the walk ends after as many visits as there are modems.
    std::deque<TMModem*> queue;
    // In a ring of links the queue never runs empty, so the count is what ends the walk.
    for (int visits = 0; visits < Network->GetModemCount(); ++visits) {
        // A vector of its own, so that reversing a link cannot disturb the loop over it.
        const std::vector<TMLink*> incoming = Network->GetLinks(current->GetID(), ldIncoming);
        for (auto link = incoming.rbegin(); link != incoming.rend(); ++link) {
            if ((*link)->DirectionSettled)
                continue;
            (*link)->Reverse();
            (*link)->DirectionSettled = true;
        }
        // Fetched after the reversals, so that the links just turned are among the outgoing ones
        // and the modems at their far ends are queued.
        const std::vector<TMLink*> outgoing = Network->GetLinks(current->GetID(), ldOutgoing);
        for (auto link = outgoing.rbegin(); link != outgoing.rend(); ++link) {
            (*link)->DirectionSettled = true;
            if (TMModem* target = (*link)->GetModem2())
                queue.push_back(target);
        }
        if (queue.empty())
            return;
        current = queue.front();
        queue.pop_front();
    }
}

// Writes the parameters that depend on the role, then fits the role to the links. The link
// directions must be settled before, because a repeater is told from a substation by its outgoing
// links.
void TMSourceRoutingTopology::AdjustRole(TMNetworkCheck& check, TMModem& modem)
{
    modem.SetNotify(false);
    // The parameters follow the role held before the link rules below change it.
    const bool isMaster = modem.GetRole() == mrMaster;
    SetChoice(modem, RoleParameter::IsMaster, isMaster ? 1 : 0);
    if (isMaster) {
        Network->SetMaster(&modem);
    } else if (TMModem* master = Network->GetMaster()) {
        modem.GetProperty(ModemParameter::MasterAddress)->SetValue(std::to_string(master->GetAddress()));
    }
    SetChoice(modem, RoleParameter::Role, isMaster ? 3 : 4);
    SetChoice(modem, RoleParameter::PacketFiltering, isMaster ? 1 : 0);

    // Both rules below use this one reading. One needs an outgoing link and the other needs none,
    // so a modem changes role at most once here, and a master keeps its role whatever its links.
    const bool outgoing = HasOutgoingLink(*Network, modem);
    if (outgoing && modem.GetRole() != mrMaster && modem.GetRole() != mrRepeater) {
        modem.SetRole(mrRepeater);
        check.AddLine(modem.GetName() + ": Role changed to Repeater due to Outgoing Links");
    }
    if (modem.GetRole() == mrRepeater && !outgoing) {
        modem.SetRole(mrSubstation);
        check.AddLine(modem.GetName() + ": Role changed to Substation due to No Outgoing Links");
    }
    // Not a critical line, so a modem without links does not by itself make the check fail.
    if (Network->GetLinkKeys(modem.GetID(), ldAny).Count() == 0)
        check.AddLine("WARNING: " + modem.GetName() + ": No links defined!");
    modem.SetNotify(true);
}

// ---- routes ----

bool TMSourceRoutingTopology::CalculateRoutes()
{
    TStringList report;
    TMProgress progress(5, "Applying common settings");
    bool passed = CheckNetwork(&report, progress);
    // Fetched after the check, which can set the network's master.
    TMModem* master = Network->GetMaster();
    // A failed check skips the generation, so the old table stays. A refused generation adds its
    // reason to the report and counts as a failure too.
    if (passed && !GenerateRoutes(master, progress)) {
        report.Add(Refusal);
        passed = false;
    }
    if (passed) {
        // Cleared only once the table has been written; after a failure the flag stays as it was.
        Network->SetRoutingOutOfDate(false);
        // The master is dereferenced from here on, so CheckNetwork has to refuse a network without
        // one: GenerateRoutes accepts null and answers true.
        if (master->IsSyncNeeded()) {
            progress.Finish("Routing tables of the master modem (" + master->GetName() + ") have been updated." + CRLF +
                            "The master modem must be Synchronized to apply the new settings." + CRLF);
            if (TiraxBase::AskYesNo("Do you wish Synchronize the master now?", 0))
                SynchronizeModem(master);
        } else {
            progress.Finish("Routing tables of the master modem" + master->GetName() + " are up to date");
        }
        Network->SignalChange();
    } else {
        const std::string problems =
            std::string("TIRAX KYV PC Setup encountered some problems while calculating routes.") + CRLF +
            "Please resolve these issues and click Calculate Routes again" + CRLF;
        progress.Finish(problems + "There were critical errors:" + CRLF + problems + CRLF + report.Text());
    }
    Report = report.Text();
    Network->Notify();
    return passed;
}

bool TMSourceRoutingTopology::GenerateRoutes(TMModem* modem)
{
    TKYVDummyProgress progress;
    return GenerateRoutes(modem, progress);
}

bool TMSourceRoutingTopology::GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress)
{
    TMNetworkSilenced silenced(*Network);
    progress.Step("Generating routing tables");
    // Cleared first, so that a reason from an earlier run does not outlive a success, and so that
    // a failed walk with an empty Refusal can mean just one thing: the limit on partial routes was
    // reached.
    Refusal.clear();
    if (modem != nullptr) {
        const size_t maxOpen = MostPartialRoutes();
        // Collected in full before anything is written, so that a refusal halfway leaves the
        // stored table untouched.
        std::vector<TMRoute> complete;
        if (!CollectRoutes(*modem, complete, maxOpen)) {
            if (Refusal.empty())
                Refusal = "ERROR: The links lead along more than " + std::to_string(maxOpen) +
                          " paths (modems with more than one link into them)! Routing tables not changed.";
            return false;
        }
        WriteRoutingTable(*modem, complete);
    }
    silenced.NotifyNow();
    return true;
}

// Sets the flag on a mismatch but does not clear it on a match; CalculateRoutes clears it after
// writing the table.
void TMSourceRoutingTopology::CheckStoredRoutes()
{
    TMModem* master = Network->GetMaster();
    if (master != nullptr && !HoldsCalculatedRoutes(*master))
        Network->SetRoutingOutOfDate(true);
}

bool TMSourceRoutingTopology::HoldsCalculatedRoutes(TMModem& master)
{
    // Links tangled beyond what calculation walks count as out of date: calculation would refuse
    // them, so no table it wrote can match.
    const std::string refusal = Refusal;
    std::vector<TMRoute> routes;
    const bool collected = CollectRoutes(master, routes, MostPartialRoutes());
    // The walk may have put in a reason of its own, but a mere comparison must not change what
    // GetRefusal tells about the last GenerateRoutes.
    Refusal = refusal;
    // A master that holds no count gives an empty text, which equals no number, so its table
    // counts as out of date.
    if (!collected || HeldValue(master, RoutingTable::Count) != std::to_string(routes.size()))
        return false;
    // Compared position by position: the same routes in another order do not match, which is why
    // CollectRoutes must keep its order stable.
    for (size_t entry = 0; entry < routes.size(); ++entry)
        if (HeldValue(master, static_cast<uint16_t>(RoutingTable::FirstEntry + entry)) != routes[entry].GetText())
            return false;
    return true;
}

// With 9 links the limit is (9 + 1) * 100 = 1000. The added 1 keeps it above zero for a network
// without links, where the starting entry still needs room.
size_t TMSourceRoutingTopology::MostPartialRoutes() const
{
    // A modem reached along several paths gives a partial route per path, and a table that fits
    // holds up to RoutingTable::Entries of them per link. A damaged file's tangled links can give
    // exponentially many, which would never end: the walk stops at this many.
    return (static_cast<size_t>(Network->GetLinkCount()) + 1) * RoutingTable::Entries;
}

// The vector open is queue and tree in one: p reads it from the front while new partial routes are
// added at the end. For master 1, links 1 to 2 and 2 to 3, and terminal 30 at modem 3, open
// becomes {none, 1}, {0, 2}, {1, 3}, and the one complete route reads "0002,0003:0000001E".
bool TMSourceRoutingTopology::CollectRoutes(TMModem& from, std::vector<TMRoute>& complete, size_t maxOpen)
{
    // The first modem of each address text, as a lookup by the address parameter would find it.
    std::unordered_map<std::string, TMModem*> byAddress;
    // A modem without an address goes in under the empty text, which no lookup below asks for, as
    // they all use the text of a number.
    byAddress.reserve(Network->GetModemCount());
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        byAddress.emplace(HeldValue(**m, ModemParameter::Address), *m);

    // The partial routes as a tree: each holds its last hop and the route it extends, so that a
    // long chain of modems costs one entry per modem, not a copy of every hop before it.
    struct Partial {
        size_t previous;
        uint16_t hop;
    };
    constexpr size_t kNone = SIZE_MAX;
    std::vector<Partial> open{{kNone, HeldAddress(from)}};
    const auto holds = [&open](size_t route, uint16_t address) {
        for (; route != kNone; route = open[route].previous)
            if (open[route].hop == address)
                return true;
        return false;
    };
    // Climbing from the last hop to the start meets the hops backwards, so 3, 2, 1 is turned into
    // 1, 2, 3.
    const auto routeOf = [&open](size_t route) {
        TMRoute whole;
        for (; route != kNone; route = open[route].previous)
            whole.Hops.push_back(open[route].hop);
        std::reverse(whole.Hops.begin(), whole.Hops.end());
        return whole;
    };
    // The size is read anew on each pass because the body appends. Entries are reached by index,
    // since push_back may move them and a reference would dangle.
    for (size_t p = 0; p < open.size(); ++p) {
        const auto found = byAddress.find(std::to_string(open[p].hop));
        if (found == byAddress.end())
            continue;
        TMModem& modem = *found->second;
        const TStringList& keys = Network->GetLinkKeys(modem.GetID(), ldOutgoing);
        for (const std::string& key : keys) {
            const TMLink* link = Network->GetLinkByID(key);
            TMModem* next = link != nullptr ? link->GetModem2() : nullptr;
            if (next == nullptr)
                continue;
            const uint16_t address = HeldAddress(*next);
            if (holds(p, address))
                continue; // a directed cycle ends here
            // A modem with terminals ends one route per terminal and is still appended below, so
            // it can also be a hop on the way to others.
            if (next->GetTerminalCount() > 0) {
                TMRoute route = routeOf(p);
                route.Hops.push_back(address);
                route.Complete = true;
                for (int t = 0; t < next->GetTerminalCount(); ++t) {
                    route.Terminal = next->GetTerminal(t);
                    if (!AddComplete(route, complete))
                        return false;
                }
            }
            // The limit is tested before the entry is added. Refusal stays empty, from which
            // GenerateRoutes knows to give the message about too many paths.
            if (open.size() == maxOpen)
                return false;
            open.push_back({p, address});
        }
        // The broadcast address counts as a hop for the length limit. It is not added to open, so
        // no route continues behind it.
        if (modem.BroadcastRoute) {
            TMRoute broadcast = routeOf(p);
            broadcast.Hops.push_back(KYV_BROADCAST_ADDRESS);
            broadcast.Terminal = modem.BroadcastTerminalAddress;
            broadcast.Complete = true;
            if (!AddComplete(broadcast, complete))
                return false;
        }
    }
    return true;
}

bool TMSourceRoutingTopology::AddComplete(const TMRoute& route, std::vector<TMRoute>& complete)
{
    // Hops holds at least the start, so the subtraction cannot wrap. A route of 18 addresses has
    // 17 hops and is refused, one of 17 addresses just fits.
    const size_t hops = route.Hops.size() - 1; // the master's address is not written
    if (hops > static_cast<size_t>(MaxSourceRouteHops)) {
        Refusal = "ERROR: Route " + route.GetText() + " has " + std::to_string(hops) + " hops, a route holds at most " +
                  std::to_string(MaxSourceRouteHops) + "! Routing tables not changed.";
        return false;
    }
    // The 100th route is still accepted and the 101st refused, which keeps WriteRoutingTable
    // within its entries.
    if (complete.size() == RoutingTable::Entries) {
        Refusal = "ERROR: More than " + std::to_string(RoutingTable::Entries) +
                  " routes, the routing table holds " + std::to_string(RoutingTable::Entries) +
                  "! Routing tables not changed.";
        return false;
    }
    complete.push_back(route);
    return true;
}

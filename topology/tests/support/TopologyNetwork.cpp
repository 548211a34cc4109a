/*
 * Builds model networks directly, without the checks a user's edits would meet, and renders links
 * and route tables as strings for comparison. The constructor turns notifications on, Add and Link
 * lay the network out, and LinkNames and Table read it back after the topology has worked on it.
 */
#include "TopologyNetwork.h"

#include "KYVFilter.h"
#include "KYVFilterSet.h"
#include "MLink.h"
#include "MRoute.h"

TopologyNetwork::TopologyNetwork()
{
    network.SetNotify(true);
}

TMModem* TopologyNetwork::Add(const std::string& name, uint16_t address, TMModemRole role,
                              std::initializer_list<uint32_t> terminals)
{
    TMModem* modem = network.NewModem(false);
    modem->SetName(name);
    modem->GetProperty(ModemParameter::Address)->LoadValue(std::to_string(address));
    for (uint32_t terminal : terminals)
        modem->AddTerminal(terminal);
    modem->SetRole(role);
    // Only the first master added becomes the network's master; a later one keeps its role, which
    // lets a test build a network with two.
    if (role == mrMaster && network.GetMaster() == nullptr)
        network.SetFirstMaster(modem);
    return modem;
}

TMLink* TopologyNetwork::Link(TMModem* from, TMModem* to)
{
    TMLink* link = network.NewLink();
    link->SetModem1(from);
    link->SetModem2(to);
    return link;
}

void TopologyNetwork::GiveProtocol(TMModem* master)
{
    TKYVFilterSet protocol;
    protocol.Name = "Protocol";
    protocol.AddFilter(std::make_unique<TKYVFilter>());
    // Assign takes over the content of the local set, which ends with this method.
    master->GetFilterSet()->Assign(&protocol);
}

std::vector<std::string> TopologyNetwork::LinkNames() const
{
    std::vector<std::string> names;
    for (auto link = network.LinksBegin(); link != network.LinksEnd(); ++link) {
        TMModem* from = (*link)->GetModem1();
        TMModem* to = (*link)->GetModem2();
        // A missing end shows as "?", so a link with one end only reads "A->?".
        names.push_back((from ? from->GetName() : "?") + "->" + (to ? to->GetName() : "?"));
    }
    return names;
}

std::vector<std::string> TopologyNetwork::Table(TMModem* master)
{
    const std::string count = Value(master, RoutingTable::Count);
    std::vector<std::string> table{count};
    // An empty count is read as 0. The count itself comes first in the result, so a count of "2"
    // gives three strings.
    for (int entry = 0; entry < std::stoi(count.empty() ? "0" : count); ++entry)
        table.push_back(Value(master, static_cast<uint16_t>(RoutingTable::FirstEntry + entry)));
    return table;
}

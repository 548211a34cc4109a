/*
 * Renders to-do items as text and makes modems that add no items of their own to such a list.
 * BuildTodoLines rebuilds the topology's list before reading it, so its lines match the network as
 * it is at that moment.
 */
#include "TodoLines.h"

#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MTodoItem.h"

std::string DescribeTodoItem(const TMTodoItem& item)
{
    // GetText is not a const method, hence the cast.
    std::string line = const_cast<TMTodoItem&>(item).GetText();
    if (const auto* fix = dynamic_cast<const TMTodoFixAddress*>(&item)) {
        line += ": " + fix->UsedAddress + " -> " + fix->NewAddress;
        if (fix->IsTerminal)
            line += " (terminal " + std::to_string(fix->UsedTerminal) + ")";
    }
    return line;
}

std::vector<std::string> BuildTodoLines(TMNetworkTopology& topology)
{
    topology.BuildTodoList();
    std::vector<std::string> lines;
    for (int i = 0; i < topology.TodoList.Count(); ++i)
        lines.push_back(DescribeTodoItem(*topology.TodoList.Get(i)));
    return lines;
}

TMModem* AddSettledModem(TMNetwork& network, const std::string& name, int address, TMModemRole role)
{
    TMModem* modem = network.CreateModem();
    modem->LoadPropertyValue(ModemParameter::Name, name);
    modem->LoadPropertyValue(ModemParameter::Address, std::to_string(address));
    modem->SetRole(role);
    // These two calls come after name, address and role are set; placed earlier, those changes
    // would count as pending again.
    modem->SetSettingsUnchanged(false);
    modem->MarkSynchronised();
    if (role == mrMaster)
        network.SetFirstMaster(modem);
    return modem;
}

#pragma once
// The to-do lists of the topology tests as lines, and modems that ask for nothing themselves.
#include "MModem.h"

#include <string>
#include <vector>

class TMNetwork;
class TMNetworkTopology;
class TMTodoItem;

// The item's text, and for an address fix what it offers ("...: 5 -> 2 (terminal 26)").
std::string DescribeTodoItem(const TMTodoItem& item);
// The topology's list, built afresh, one line per item.
std::vector<std::string> BuildTodoLines(TMNetworkTopology& topology);
// A modem with that name, address and role, its settings seen and synchronised; a master becomes
// the network's first master.
TMModem* AddSettledModem(TMNetwork& network, const std::string& name, int address, TMModemRole role);

#pragma once
// A network for the topology tests, built modem by modem with names, addresses, roles and
// terminal addresses, and links laid as a file would lay them (no link rule refuses them).
#include "MModem.h"
#include "MNetwork.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TMLink;

class TopologyNetwork {
public:
    TopologyNetwork();

    // A modem of that name, address and role; a master also becomes the network's master.
    TMModem* Add(const std::string& name, uint16_t address, TMModemRole role = mrSubstation,
                 std::initializer_list<uint32_t> terminals = {});
    // A link from `from` to `to`, laid as a file reader lays it.
    TMLink* Link(TMModem* from, TMModem* to);
    // A protocol in the master's filter set, so that the check does not miss one.
    void GiveProtocol(TMModem* master);

    std::string Value(TMModem* modem, uint16_t id) { return modem->GetProperty(id)->GetValue(); }
    // "A->B" per link, in the network's order, by modem names.
    std::vector<std::string> LinkNames() const;
    // The master's route count and its entries below 1.2048 + count.
    std::vector<std::string> Table(TMModem* master);

    TMNetwork network;
};

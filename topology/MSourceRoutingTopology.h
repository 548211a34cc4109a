#pragma once
// The routing kind of every new network: the master holds a route, hop by hop, to every terminal
// address that the links reach.
//
// Threads: main thread only, like the model.
#include "MNetworkTopology.h"
#include "MRoute.h"

#include <cstddef>
#include <vector>

class TMNetworkCheck;
class TStringList;

class TMSourceRoutingTopology : public TMNetworkTopology {
public:
    explicit TMSourceRoutingTopology(TMNetwork* network);

    // The network's to-do list, from its name and settings through addresses, terminals and
    // links to routes and synchronisation. Ends early, keeping what it appended, for a network
    // of fewer than two modems, when no free modem address is left, and on any failure of a
    // called operation.
    void BuildTodoList() override;
    // Checks the network and, when it passed, writes the master's routing table and offers to
    // synchronise the master. False when the check failed or the routes do not fit the table;
    // the old table then stays and the routes stay out of date.
    bool CalculateRoutes() override;
    bool GenerateRoutes(TMModem* modem) override;
    // Writes the modem's routing table from the routes that the links give. Writes nothing and
    // answers false when they do not fit (more than 100 routes, or a route of more than 16
    // hops); GetRefusal then tells why. A null modem writes nothing and answers true.
    virtual bool GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress);
    // Compares the master's stored route count and routes with the routes its links give, in one
    // walk over the links; a network without a master is left as it is.
    void CheckStoredRoutes() override;

    // Repairs what it can and reports each repair and problem as a line (appended to the report
    // when one is given); true when no critical problem was found.
    bool CheckNetwork(TStringList* report, TKYVProgressTracker& progress);

    // Why the last GenerateRoutes wrote nothing; empty when it wrote the table.
    const std::string& GetRefusal() const { return Refusal; }

private:
    // The complete routes from the modem, breadth-first, in table order; false (with Refusal)
    // as soon as they cannot fit the table, or (without) when more than maxOpen partial routes
    // come up. Reads addresses without creating properties.
    bool CollectRoutes(TMModem& from, std::vector<TMRoute>& complete, size_t maxOpen);
    // The most partial routes a walk over the links takes: one bound for calculating the table
    // and for checking a stored one, so that a table calculation wrote is always recognised.
    size_t MostPartialRoutes() const;
    // Whether the master's stored table is the one GenerateRoutes would write (the entries
    // after the count aside).
    bool HoldsCalculatedRoutes(TMModem& master);
    bool AddComplete(const TMRoute& route, std::vector<TMRoute>& complete);
    void SettleLinkDirections();
    void AdjustRole(TMNetworkCheck& check, TMModem& modem);
    // Steps 3 on of the to-do list's build.
    void AppendTodoItems() override;

    std::string Refusal;
};

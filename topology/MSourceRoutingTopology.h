#pragma once
// The routing kind of every new network: routes from the master given hop by hop.
#include "MNetworkTopology.h"

class TMSourceRoutingTopology : public TMNetworkTopology {
public:
    explicit TMSourceRoutingTopology(TMNetwork* network);

    // The network's to-do list, from its name and settings through addresses, terminals and
    // links to routes and synchronisation. Ends early, keeping what it appended, for a network
    // of fewer than two modems, when no free modem address is left, and on any failure of a
    // called operation. The route calculation comes with the route calculation; until then
    // nothing is checked or written.
    void BuildTodoList() override;
    bool CalculateRoutes() override;
    bool GenerateRoutes(TMModem* modem) override;
    virtual bool GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress);

private:
    // Steps 3 on of the build; returns where the list ends early.
    void AppendTodoItems();
};

#pragma once
// The routing kind of every new network: routes from the master given hop by hop.
#include "MNetworkTopology.h"

class TMSourceRoutingTopology : public TMNetworkTopology {
public:
    explicit TMSourceRoutingTopology(TMNetwork* network);

    // The to-do list and the route calculation come with the to-do items and the route
    // calculation; until then the list stays empty and nothing is checked or written.
    void BuildTodoList() override;
    bool CalculateRoutes() override;
    bool GenerateRoutes(TMModem* modem) override;
    virtual bool GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress);
};

#pragma once
// The routing kind of a network whose modems relay every frame without routes.
#include "MNetworkTopology.h"

class TMTransparentTopology : public TMNetworkTopology {
public:
    explicit TMTransparentTopology(TMNetwork* network);

    // The to-do list and the network check come with the transparent topology; until then the
    // list stays empty and nothing is checked.
    void BuildTodoList() override;
    bool CalculateRoutes() override;
    bool GenerateRoutes(TMModem* modem) override;
    virtual bool GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress);
};

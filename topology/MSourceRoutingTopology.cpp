#include "MSourceRoutingTopology.h"

TMSourceRoutingTopology::TMSourceRoutingTopology(TMNetwork* network) : TMNetworkTopology(network)
{
    Kind = tkSourceRouting;
}

void TMSourceRoutingTopology::BuildTodoList()
{
    ClearTodoList();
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

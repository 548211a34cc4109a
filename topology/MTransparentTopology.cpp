#include "MTransparentTopology.h"

TMTransparentTopology::TMTransparentTopology(TMNetwork* network) : TMNetworkTopology(network)
{
    Kind = tkTransparent;
}

void TMTransparentTopology::BuildTodoList()
{
    ClearTodoList();
}

bool TMTransparentTopology::CalculateRoutes()
{
    return false;
}

bool TMTransparentTopology::GenerateRoutes(TMModem* modem)
{
    TKYVDummyProgress progress;
    return GenerateRoutes(modem, progress);
}

bool TMTransparentTopology::GenerateRoutes(TMModem*, TKYVProgressTracker&)
{
    return false;
}

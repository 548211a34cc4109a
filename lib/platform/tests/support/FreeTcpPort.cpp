#include "FreeTcpPort.h"

#include "TcpServer.h"

#include <stdexcept>

uint16_t FreeTcpPort()
{
    TTcpServer probe;
    if (!probe.Start({0}).empty() || probe.BoundPorts().empty())
        throw std::runtime_error("No free TCP port");
    return probe.BoundPorts().front();
}

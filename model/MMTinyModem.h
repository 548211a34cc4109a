#pragma once
// A compact copy of one modem of the loaded system, as the monitoring records carry it: enough to
// name the modem, find it again and place it on the link map without the configuration model.
#include <cstdint>
#include <string>

class TMMTinyModem {
public:
    int16_t Address = 0;       // the modem's parameter 1.398
    int16_t MasterAddress = 0; // address of its network's master
    std::string Name;
    std::string ModemID;       // object ID
    std::string NetID;         // the network's NetID text
    std::string NetworkID;     // the network's object ID
    std::string NetworkName;
    int32_t X = 0;             // position on the link map
    int32_t Y = 0;
};

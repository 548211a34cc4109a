#pragma once
// What the network checks of both routing kinds share: the common settings, one usable address
// per modem, one master, and the report lines with their critical mark. The modems' notifications
// that the check switches off are switched on again when the check ends, also when it fails.
//
// Threads: main thread only, like the model.
#include "MAddressPool.h"

#include <cstdint>
#include <string>
#include <vector>

// The role parameters that both checks write.
namespace RoleParameter {
constexpr uint16_t IsMaster = 0x1307;        // 1.775
constexpr uint16_t Role = 0x1199;            // 1.409
constexpr uint16_t PacketFiltering = 0x1198; // 1.408
} // namespace RoleParameter

class TKYVProgressTracker;
class TMModem;
class TMNetwork;
class TStringList;

// Switches the network's notifications off for the writing of a routing table, and on again when
// the writing ends, also when it refuses or fails.
class TMNetworkSilenced {
public:
    explicit TMNetworkSilenced(TMNetwork& network);
    ~TMNetworkSilenced();
    TMNetworkSilenced(const TMNetworkSilenced&) = delete;
    TMNetworkSilenced& operator=(const TMNetworkSilenced&) = delete;

    // Notifications on, then one notification of the network.
    void NotifyNow();

private:
    TMNetwork& Network;
    bool Silenced = true;
};

class TMNetworkCheck {
public:
    explicit TMNetworkCheck(TMNetwork& network);
    ~TMNetworkCheck();
    TMNetworkCheck(const TMNetworkCheck&) = delete;
    TMNetworkCheck& operator=(const TMNetworkCheck&) = delete;

    // Phase 0: the default modem's compatibility values into every modem.
    void ApplyCommonSettings(TKYVProgressTracker& progress);
    // Switches the modem's notifications off until the check ends or SetNotify turns them on.
    void Silence(TMModem& modem);
    // Gives the modem an address that is neither 0, the broadcast address nor one that an earlier
    // modem holds, and reports each change; the address is set once.
    void CheckAddress(TMModem& modem);
    // Counts the modem when it is a master; from the second master on, it becomes a repeater.
    void CountMaster(TMModem& modem);
    // The lines on the masters that the check counted (phase 4).
    void ReportMasters();

    void AddLine(const std::string& line) { Lines.push_back(line); }
    void AddCriticalLine(const std::string& line);
    // Appends the lines to the report (when one is given and there are any); true when no
    // critical line was added.
    bool Finish(TStringList* report);

    TMNetwork& Network;

private:
    TMAddressPool Used;
    std::vector<std::string> Lines;
    std::vector<TMModem*> Silenced;
    std::string FirstMasterName;
    int Masters = 0;
    bool Passed = true;
};

// A network frequency change on simulated modems that hear only their own frequency: through
// the serial server started hidden (the local-server style), and on a direct TCP line to the
// simulated modems. Both wait 3 s for a reply that does not come.
#include "FrequencyChange.h"

#include "KYVCommModule.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "Msetupoperations.h"
#include "SimulatedNetwork.h"

#include <chrono>
#include <memory>

namespace {

constexpr int kReplyTimeoutMs = 3000;
constexpr char kNewFrequency[] = "468250000";

double TimedChange(SimulatedNetwork& network)
{
    network.ModelModem("SN-ATTACHED", "Alpha", kSimAttached);
    network.ModelModem("SN-RADIO", "Beta", kSimRadio);
    network.Modems.SetSameFrequencyOnly(true);
    network.User->QueueYesNo(true);
    network.User->QueueInput(kNewFrequency);
    const auto start = std::chrono::steady_clock::now();
    ChangeNetworkFrequency(&network.Network);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (network.Modems.GetValueText(kSimRadio, KyvSimTxFrequency) != kNewFrequency)
        throw Exception("The frequency change did not reach the modem over the radio");
    return seconds;
}

} // namespace

double FrequencyChangeSeconds(bool throughServer)
{
    SimulatedNetwork network;
    TKYVCommModule& module = *network.Network.GetCommModule();
    std::unique_ptr<TLocalServerRoad> road;
    if (throughServer) {
        road = std::make_unique<TLocalServerRoad>();
        road->AimAt(module);
        road->WriteSettings(network.Home.TiraxFolder(), "Timeout=" + std::to_string(kReplyTimeoutMs) + "\n",
                            network.Modems.StartPty());
    } else {
        network.ConnectOverTcp();
    }
    module.Connection.Timeout = kReplyTimeoutMs;
    const double seconds = TimedChange(network);
    module.Disconnect();
    return seconds;
}

// Network check and route calculation on growing source-routing networks: a tree at most 16
// hops deep with terminal addresses on 100 modems. Prints the time of each and the time per
// modem, which stays flat when both are linear.
#include "KYVFilter.h"
#include "KYVFilterSet.h"
#include "KYVIdentifiers.h"
#include "KYVProgressTracker.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSourceRoutingTopology.h"
#include "StringList.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTerminalModems = 100;
constexpr int kFanOut = 2; // 10 000 modems stay within 13 hops of the master

// Modem i hangs below modem (i - 1) / kFanOut; 100 modems spread over the tree get a terminal.
std::unique_ptr<TMNetwork> BuildTree(int count)
{
    auto network = std::make_unique<TMNetwork>();
    std::vector<TMModem*> modems;
    modems.reserve(static_cast<size_t>(count));
    const int terminalEvery = (count - 1) / kTerminalModems;
    int terminals = 0;
    for (int i = 0; i < count; ++i) {
        TMModem* modem = network->NewModem(false);
        modem->SetName("Modem " + std::to_string(i + 1));
        modem->GetProperty(ModemParameter::Address)->LoadValue(std::to_string(i + 1));
        if (i == 0) {
            modem->SetRole(mrMaster);
            network->SetFirstMaster(modem);
        } else {
            modem->SetRole(i * kFanOut + 1 < count ? mrRepeater : mrSubstation);
            network->AddLink(modems[static_cast<size_t>((i - 1) / kFanOut)], modem, nullptr);
        }
        if (i > 0 && (i - 1) % terminalEvery == 0 && terminals++ < kTerminalModems)
            modem->AddTerminal(static_cast<uint32_t>(0x1000 + i));
        else if (modem->GetRole() == mrSubstation)
            modem->SetRole(mrRepeater); // a substation without terminals would fail the check
        modems.push_back(modem);
    }
    network->GetMaster()->GetFilterSet()->AddFilter(std::make_unique<TKYVFilter>());
    return network;
}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main()
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    std::printf("%8s %12s %14s %12s %14s %8s\n", "modems", "check ms", "check us/modem", "routes ms",
                "routes us/modem", "routes");
    for (int count : {1250, 2500, 5000, 10000}) {
        std::unique_ptr<TMNetwork> network = BuildTree(count);
        auto& topology = *dynamic_cast<TMSourceRoutingTopology*>(network->GetTopology());
        TKYVDummyProgress progress;
        TStringList report;
        const auto start = std::chrono::steady_clock::now();
        const bool passed = topology.CheckNetwork(&report, progress);
        const auto checked = std::chrono::steady_clock::now();
        const bool written = topology.GenerateRoutes(network->GetMaster(), progress);
        const auto routed = std::chrono::steady_clock::now();
        if (!passed || !written) {
            std::fprintf(stderr, "%d modems: check %s, routes %s %s\n", count, passed ? "passed" : "failed",
                         written ? "written" : "refused", topology.GetRefusal().c_str());
            return 1;
        }
        const double checkMs = Milliseconds(checked - start);
        const double routesMs = Milliseconds(routed - checked);
        std::printf("%8d %12.1f %14.2f %12.1f %14.2f %8s\n", count, checkMs, 1000 * checkMs / count, routesMs,
                    1000 * routesMs / count,
                    network->GetMaster()->GetProperty(0x1190)->GetValue().c_str());
    }
    return 0;
}

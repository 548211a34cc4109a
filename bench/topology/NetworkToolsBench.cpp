// Repair of duplicate modem IDs over a system of 10 000 modems (10 networks of 1 000), one in
// ten of them holding the ID of another modem. Prints the time of the repair.
#include "BenchTiming.h"
#include "KYVIdentifiers.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTools.h"
#include "MSystem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNetworks = 10;
constexpr int kModemsPerNetwork = 1000;
constexpr int kDuplicateEvery = 10;

std::unique_ptr<TMSystem> BuildSystem()
{
    auto system = std::make_unique<TMSystem>();
    std::vector<TMModem*> modems;
    for (int n = 0; n < kNetworks; ++n) {
        TMNetwork* network = system->AddNetwork(false);
        network->SetNotify(false);
        for (int m = 0; m < kModemsPerNetwork; ++m)
            modems.push_back(network->NewModem(false));
    }
    for (size_t i = kDuplicateEvery; i < modems.size(); i += kDuplicateEvery)
        modems[i]->SetID(modems[i / 2]->GetID());
    return system;
}

} // namespace

int main()
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    std::string report;
    Report("RepairDuplicateModemIDs, 10 000 modems, 999 clashes", 5, [&report] {
        std::unique_ptr<TMSystem> system = BuildSystem();
        return Milliseconds([&] { report = RepairDuplicateModemIDs(*system); });
    });
    std::printf("report lines: %zu\n", static_cast<size_t>(std::count(report.begin(), report.end(), '\n')));
    return 0;
}

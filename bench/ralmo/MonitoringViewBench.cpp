// How long the monitoring settings view takes to rebuild and show its poll list on a large
// system: 100 networks of 100 modems (a chain of links in each), the first three easy polling
// parameters ticked, then the fourth ticked as a user ticks it; timed from the tick until the
// list's table has painted its rows. Prints the median and worst of several runs and the length
// of the list. Needs no display (offscreen).
//
//   ralmo_monitoring [runs]
#include "Application.h"
#include "FormSetupMain.h"
#include "FrameMonitoringSystemView.h"
#include "KYVIdentifiers.h"
#include "MLink.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "RalmoForms.h"
#include "ScriptedUserInteraction.h"

#include <QListWidget>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNetworks = 100;
constexpr int kModemsPerNetwork = 100;

void BuildLargeSystem(TMSystem& system)
{
    for (int n = 0; n < kNetworks; ++n) {
        TMNetwork* network = system.AddNetwork(false);
        network->SetName("Network " + std::to_string(n));
        TMModem* previous = nullptr;
        for (int m = 0; m < kModemsPerNetwork; ++m) {
            TMModem* modem = network->NewModem(false);
            modem->SetName("Modem " + std::to_string(m));
            modem->SetAddress(static_cast<uint16_t>(m + 1));
            TMLink* link = nullptr;
            if (previous != nullptr)
                network->AddLink(previous, modem, &link);
            previous = modem;
        }
    }
}

void SetTicks(QListWidget& list, int count)
{
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(i < count ? Qt::Checked : Qt::Unchecked);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ralmo-monitoring-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TApplication application(argc, argv);
    SetUserInteraction(std::make_shared<ScriptedUserInteraction>());
    CreateRalmoForms("");
    TMSystem& system = *SetupMainForm->System();
    BuildLargeSystem(system);

    TMMonitoringSystemView view;
    view.SetSubject("");
    view.resize(720, 840);
    view.show();
    QCoreApplication::processEvents();
    std::vector<double> times;
    size_t items = 0;
    for (int run = 0; run < runs; ++run) {
        SetTicks(*view.CheckListBoxParameters, 3);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        view.CheckListBoxParameters->item(3)->setCheckState(Qt::Checked);
        view.DrawGrid1->viewport()->repaint();
        QCoreApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        items = system.GetMonitoringSettings().PollList.size();
        if (view.DrawGrid1->model()->rowCount() != static_cast<int>(items) + 1) {
            std::printf("the table does not show the poll list\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%d networks x %d modems, all four parameters: %zu poll items\n", kNetworks, kModemsPerNetwork, items);
    std::printf("%-40s median %8.1f ms   worst %8.1f ms   (%zu runs)\n", "rebuild until the poll list shows",
                times[times.size() / 2], times.back(), times.size());
    view.close();
    DestroyRalmoForms();
    return 0;
}

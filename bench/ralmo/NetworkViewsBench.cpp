// How long the configuration program's network pages take: the frequency dialog filling its list
// of 71201 channels (12.5 kHz from 100 MHz to 990 MHz), and a network of 100 modems, each linked
// from the one before it, shown on its design page and on its modem list page from the moment
// its tree node is selected until the page has been drawn. Prints the median and worst of
// several runs. Needs no display (offscreen).
//
//   network_views [runs]
#include "Application.h"
#include "DrawPanel.h"
#include "FormSetupMain.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameListNetworkView.h"
#include "FrameTreeSystemView.h"
#include "FrequencyForm.h"
#include "KYVIdentifiers.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "RalmoForms.h"
#include "ScriptedUserInteraction.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kModems = 100;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-58s median %8.1f ms   worst %8.1f ms   (%zu runs)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

TMNetwork& AddChain(TMSystem& system)
{
    TMNetwork& network = *system.AddNetwork(true);
    network.SetName("Chain");
    TMModem* previous = nullptr;
    for (int i = 0; i < kModems; ++i) {
        TMModem* modem = network.NewModem(true);
        modem->SetName("M" + std::to_string(i + 1));
        modem->SetAddress(static_cast<uint16_t>(i + 1));
        modem->SetX(60 + (i % 10) * 150);
        modem->SetY(60 + (i / 10) * 150);
        if (previous != nullptr)
            network.AddLink(previous, modem, nullptr);
        previous = modem;
    }
    return network;
}

// From the selection of the page's node until the page has been painted.
double ShowPage(TMNetwork& network, const char* frame, QWidget& page)
{
    SetupMainForm->SelectSubject(network.GetID(), "");
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    SetupMainForm->SelectSubject(network.GetID(), frame);
    page.repaint();
    return Since(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ralmo-views-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TApplication application(argc, argv);
    SetUserInteraction(std::make_shared<ScriptedUserInteraction>());

    std::vector<double> lists;
    std::vector<double> drawings;
    std::vector<double> modemLists;
    size_t channels = 0;
    for (int run = 0; run < runs; ++run) {
        CreateRalmoForms("");
        SetupMainForm->resize(886, 826);
        SetupMainForm->show();
        TMNetwork& network = AddChain(*SetupMainForm->System());
        SetupMainForm->MTreeSystemView1->Refresh();
        SetupMainForm->MTreeSystemView1->Refresh();
        QCoreApplication::processEvents();

        FrequencyForm->Network = &network;
        FrequencyForm->show();
        const auto start = Clock::now();
        FrequencyForm->ComboBoxCS->setCurrentIndex(2); // 12.500 kHz
        emit FrequencyForm->ComboBoxCS->activated(2);
        lists.push_back(Since(start));
        channels = static_cast<size_t>(FrequencyForm->ListBoxFrequencies->count());
        FrequencyForm->hide();

        drawings.push_back(ShowPage(network, "MGraphicalNetworkView1", *SetupMainForm->MGraphicalNetworkView1));
        if (SetupMainForm->MGraphicalNetworkView1->DrawPanel1->u32GetIconCount() != kModems)
            std::printf("the drawing is not complete\n");
        modemLists.push_back(ShowPage(network, "MListNetworkView1", *SetupMainForm->MListNetworkView1));
        if (SetupMainForm->MListNetworkView1->ListView1->topLevelItemCount() != kModems)
            std::printf("the modem list is not complete\n");
        DestroyRalmoForms();
    }
    std::printf("frequency list: %zu channels\n", channels);
    Report("frequency list filled (target 500 ms)", lists);
    Report("design page of 100 modems shown (target 500 ms)", drawings);
    Report("modem list page of 100 modems shown (target 500 ms)", modemLists);
    return 0;
}

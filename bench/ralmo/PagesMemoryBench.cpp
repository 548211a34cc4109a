// Memory of the configuration program over many opens: the main window opens the sample system
// file again and again and after each open shows every page (system monitoring settings; each
// network's information, settings, drawing, modem list and traffic pages; a modem of each
// network). Prints the resident size every 50 rounds and its growth after the first 50 (target:
// at most 2 MB over 500 rounds). Needs no display (offscreen).
//
//   ralmo_pages_memory [rounds, default 500] [system file, default the sample system]
//                      [second system file, opened in every other round]
#include "Application.h"
#include "BenchMemory.h"
#include "FormSetupMain.h"
#include "FrameListNetworkView.h"
#include "KYVIdentifiers.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "RalmoForms.h"

#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const char* const kNetworkPages[] = {"MInfoNetworkView1", "MPropertyNetworkView1", "MGraphicalNetworkView1",
                                     "MListNetworkView1", "MCommNetworkView1"};

void ShowPage(const std::string& subjectID, const char* frame)
{
    SetupMainForm->SelectSubject(subjectID, frame);
    SetupMainForm->repaint();
    QCoreApplication::processEvents();
}

void ShowEveryPage(TMSystem& system)
{
    ShowPage(system.GetID(), "MMonitoringSystemView1");
    for (int n = 0; TMNetwork* network = system.GetNetwork(n); ++n) {
        for (const char* frame : kNetworkPages)
            ShowPage(network->GetID(), frame);
        if (SetupMainForm->MListNetworkView1->ListView1->topLevelItemCount() != network->GetModemCount())
            std::printf("the modem list does not show the network\n");
        if (TMModem* modem = network->GetModem(0))
            ShowPage(modem->GetID(), "MModemView1");
    }
    // The next open finds the modem list page shown.
    if (TMNetwork* first = system.GetNetwork(0))
        ShowPage(first->GetID(), "MListNetworkView1");
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::string path = argc > 2 ? argv[2] : TIRAX_BENCH_DATA_DIR "/sample-system.vrx";
    const std::string other = argc > 3 ? argv[3] : path;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ralmo-pages-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TApplication application(argc, argv);
    SetUserInteraction(std::make_shared<SilentUserInteraction>());
    CreateRalmoForms("");
    SetupMainForm->resize(886, 826);
    SetupMainForm->show();
    QCoreApplication::processEvents();

    // Each round is an event of its own, as a person's commands are: what a round leaves for
    // deletion goes when the event loop takes over again. The next round is asked for only at
    // the end of one, so that no round starts inside another one's event processing.
    long afterWarmUp = 0;
    int round = 0;
    std::function<void()> next = [&] {
        ++round;
        SetupMainForm->OpenFile(round % 2 == 0 ? other : path);
        QCoreApplication::processEvents();
        ShowEveryPage(*SetupMainForm->System());
        if (round == 50)
            afterWarmUp = ResidentKilobytes();
        if (round % 50 == 0 || round == count)
            std::printf("round %4d: RSS %8.1f MB\n", round, static_cast<double>(ResidentKilobytes()) / 1024);
        if (round == count)
            QCoreApplication::exit(0); // quit() would ask the main window to close first
        else
            QTimer::singleShot(0, next);
    };
    QTimer::singleShot(0, next);
    application.exec();
    const long growth = ResidentKilobytes() - afterWarmUp;
    if (count > 50)
        std::printf("growth after round 50: %.2f MB over %d rounds, %.1f kB per round (target <= 2 MB)\n",
                    static_cast<double>(growth) / 1024, count - 50, static_cast<double>(growth) / (count - 50));
    DestroyRalmoForms();
    std::filesystem::remove_all(folder);
    return 0;
}

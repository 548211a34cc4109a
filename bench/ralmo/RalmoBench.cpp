// How long the configuration program takes to open a large system and to show a renamed modem:
// 100 networks of 100 modems with 20 values each, saved as the program saves it (compressed
// container); opened into the main window up to the tree and the first network's page; then one
// modem renamed as a view renames it (setter, notification, change signal), until the tree shows
// the new name and the network check that the change starts has refreshed the views. Prints the
// median and worst of several runs. Needs no display (offscreen).
//
//   ralmo [runs]
#include "Application.h"
#include "Compressor.h"
#include "FormSetupMain.h"
#include "FrameTreeSystemView.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MFileContainer.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "RalmoForms.h"
#include "ScriptedUserInteraction.h"
#include "XMLFile.h"

#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNetworks = 100;
constexpr int kModemsPerNetwork = 100;
// Twenty parameters of the sample identifier file, and a value for each.
const std::vector<std::pair<uint16_t, const char*>> kValues = {
    {0x1020, "21"}, {0x1021, "120"}, {0x1050, "121"},       {0x1051, "119"},       {0x1052, "40"},
    {0x1053, "22"}, {0x106C, "11"},  {0x106F, "70"},        {0x1100, "458125000"}, {0x1101, "458125000"},
    {0x1104, "1"},  {0x110D, "1"},   {0x110E, "1"},         {0x110F, "2"},         {0x1111, "0"},
    {0x1113, "1"},  {0x1131, "3"},   {0x118A, "1"},         {0x118C, "2"},         {0x118E, "1"}};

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

void WriteLargeSystem(const std::string& path)
{
    TMSystem system;
    system.SetName("Large");
    for (int n = 0; n < kNetworks; ++n) {
        TMNetwork* network = system.AddNetwork(false);
        network->SetNotify(false);
        network->SetName("Network " + std::to_string(n + 1));
        for (int m = 0; m < kModemsPerNetwork; ++m) {
            TMModem* modem = network->NewModem(false);
            for (const auto& [id, value] : kValues)
                modem->GetProperty(id)->SetValue(value);
            modem->SetAddress(static_cast<uint16_t>(m + 1));
            modem->SetName("Modem " + std::to_string(n + 1) + "." + std::to_string(m + 1));
        }
    }
    TXMLFile document;
    system.SaveToXML(document);
    TCompressor compressor;
    SaveVarovuzaContainer(path, compressor.CompressString(document.GetText()));
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ralmo-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string path = (folder / "large.vrx").string();
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TApplication application(argc, argv);
    SetUserInteraction(std::make_shared<ScriptedUserInteraction>());
    const auto written = Clock::now();
    WriteLargeSystem(path);
    std::printf("system file: %d networks x %d modems x %zu values, %ju bytes, written in %.0f ms\n", kNetworks,
                kModemsPerNetwork, kValues.size(), static_cast<uintmax_t>(std::filesystem::file_size(path)),
                Since(written));

    std::vector<double> opens;
    std::vector<double> renames;
    std::vector<double> checks;
    for (int run = 0; run < runs; ++run) {
        CreateRalmoForms("");
        SetupMainForm->resize(886, 826);
        SetupMainForm->show();
        QCoreApplication::processEvents();
        QTreeWidget& tree = *SetupMainForm->MTreeSystemView1->TreeView1;

        const auto open = Clock::now();
        SetupMainForm->OpenFile(path);
        QCoreApplication::processEvents();
        opens.push_back(Since(open));
        TMSystem& system = *SetupMainForm->System();
        if (tree.topLevelItemCount() != kNetworks + 1 || tree.currentItem() != tree.topLevelItem(1)) {
            std::printf("the tree does not show the system\n");
            return 1;
        }

        TMNetwork& network = *system.GetNetwork(0);
        TMModem& modem = *network.GetModem(kModemsPerNetwork / 2);
        const QTreeWidgetItem* node = tree.topLevelItem(1)->child(2)->child(kModemsPerNetwork / 2);
        const std::string name = "Renamed " + std::to_string(run);
        const auto rename = Clock::now();
        modem.SetName(name);
        modem.Notify();
        network.SignalChange();
        while (ToStdString(node->text(0)) != name)
            QCoreApplication::processEvents();
        // The change wakes the system's check, which rebuilds every to-do list and notifies every
        // network: the one the checker thread hands to the main thread, run here in place.
        const auto check = Clock::now();
        system.vCheckNetworks();
        QCoreApplication::processEvents();
        checks.push_back(Since(check));

        renames.push_back(Since(rename));
        DestroyRalmoForms();
    }
    Report("open 100 x 100 modems to the tree and first network", opens);
    Report("rename a modem until the tree shows it, checks done", renames);
    Report("  of which the network check with all refreshes", checks);
    std::filesystem::remove_all(folder);
    return 0;
}

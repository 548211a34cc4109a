// How long the monitoring window takes to show what was polled: a trend graph of 100 000 points
// redrawn, and the refresh after a timer's run (graphs, link map, status grid) with 1 000 series
// and a link map of 1 000 modems. Prints the median and worst of several runs.
//
//   vistrel_trend_map [runs]
#include "BenchTiming.h"
#include "DrawPanel.h"
#include "FormMain.h"
#include "ProgramFolder.h"
#include "ScopePanel.h"
#include "SystemFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kModems = 1000;
constexpr int kPoints = 100000;
constexpr double kSecond = 1.0 / 86400;

// Each run times the step alone.
void ReportStep(const char* what, int runs, const std::function<void()>& step)
{
    Report(what, runs, [&] { return Milliseconds(step); });
}

TMMLogEntry Voltage(const TMMTinyModem& modem, int value, TDateTime time)
{
    TMMLogEntry record;
    record.Modem = modem;
    record.Kind = 'M';
    record.KyvID = static_cast<int16_t>(VoltageKyvId);
    record.Value = std::to_string(value);
    record.Port = "127.0.0.1:4001";
    record.Time = time;
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // The identifier file beside the programs.
    SetProgramFolderForTests(TIRAX_BENCH_BIN_DIR);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vistrel-trend-map-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "map.vrx").string();
    SaveSystemContainer(path, SystemText(LargeSystem(1, kModems)));

    TFormMain form;
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    TMonitoringCore& core = form.Core();
    const TDateTime end = Now();
    core.Clock = [end] { return end; };
    core.OpenSystemFile(path);
    core.Settings.LogDir = folder.string() + "/";

    // One series of 100 000 points over the shown five minutes, on the graphs page.
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    TScopeSeries* big = core.SeriesAt(0);
    const TMMTinyModem first = core.ModemsByID.begin()->second;
    for (int i = 0; i < kPoints; ++i)
        big->vAddValue(100 + 20 * std::sin(i / 700.0), end - 300 * kSecond + 300 * kSecond * i / kPoints);
    for (size_t i = 1; i < core.SeriesCount(); ++i)
        core.SeriesAt(i)->Visible = false;
    TScopePanel* panel = form.GetScopePanels().front();
    ReportStep("a graph of 100 000 points redrawn (1 000 series)", runs, [&] { panel->ForcePaint(); });

    // Every series with points of its own; every modem on the map.
    for (size_t i = 0; i < core.SeriesCount(); ++i)
        core.SeriesAt(i)->Visible = true;
    for (const auto& [id, modem] : core.ModemsByID)
        for (int second = 0; second < 100; ++second)
            core.AddGraphValue(Voltage(modem, 100 + second % 30, end - (100 - second) * kSecond), true);
    core.Settings.PolledIDs = {VoltageKyvId, LinkRssiKyvId};
    form.findChild<QCheckBox*>("CheckBoxAdditionalInfo")->setChecked(true);
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    QApplication::processEvents();
    auto* map = form.findChild<TDrawPanel*>("DrawPanel1");
    std::printf("link map: %u icons, %u links\n", map->u32GetIconCount(), map->u32GetLinkCount());
    const std::string network = core.NetworkIDs[0];
    ReportStep("link map of 1 000 modems refreshed and painted", runs, [&] { form.RefreshLinkMap(network); });
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    QApplication::processEvents();
    ReportStep("graphs refreshed: 1 000 series of 100 points", runs, [&] { core.RefreshGraphs(); });

    // A whole timer's run: a record per modem processed, then graphs, map and status refreshed.
    core.Monitoring = true;
    TDateTime time = end;
    ReportStep("a run of 1 000 records with every refresh", runs, [&] {
        time += kSecond;
        for (const auto& [id, modem] : core.ModemsByID)
            core.AddLogEntry(Voltage(modem, 120, time));
        core.ProcessQueue();
    });
    core.Monitoring = false;
    std::filesystem::remove_all(folder);
    return 0;
}

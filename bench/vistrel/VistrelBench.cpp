// How long the monitoring program takes to open a large system and to load a large log:
// a system of 1 000 modems (10 networks of 100) with 1 000 poll items, as the configuration
// program saves it (compressed container) and as plain XML; then a communication log of
// 100 000 value lines of those modems, loaded by the core alone and by the window (whose log
// page then shows every line). Prints the median and worst of several runs.
//
//   vistrel [runs]
#include "BenchTiming.h"
#include "FormMain.h"
#include "MonitoringCore.h"
#include "SystemFixture.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kNetworks = 10;
constexpr int kModemsPerNetwork = 100;
constexpr int kLogLines = 100000;

// Value lines of every modem in turn, one a second.
void WriteLog(const std::string& path, const TMonitoringCore& core)
{
    std::ofstream file(path, std::ios::binary);
    TDateTime time = EncodeDate(2026, 3, 14);
    int line = 0;
    while (line < kLogLines) {
        for (const auto& [id, modem] : core.ModemsByID) {
            if (line++ == kLogLines)
                break;
            TMMLogEntry record;
            record.Modem = modem;
            record.Kind = 'M';
            record.KyvID = static_cast<int16_t>(VoltageKyvId);
            record.Value = std::to_string(100 + line % 40);
            record.Port = "127.0.0.1:4001";
            record.Time = time;
            time += 1.0 / 86400;
            file << record.ToLogLine() << "\r\n";
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vistrel-bench";
    std::filesystem::create_directories(folder);
    const std::string container = (folder / "large.vrx").string();
    const std::string plain = (folder / "large-plain.vrx").string();
    const std::string log = (folder / "large.log").string();

    const std::string text = SystemText(LargeSystem(kNetworks, kModemsPerNetwork));
    SaveSystemContainer(container, text);
    std::ofstream(plain, std::ios::binary) << text;

    Report("open 1 000 modems, 1 000 poll items (container)", runs, [&] {
        TMonitoringCore core;
        return Milliseconds([&] { core.OpenSystemFile(container); });
    });
    Report("open 1 000 modems, 1 000 poll items (plain XML)", runs, [&] {
        TMonitoringCore core;
        return Milliseconds([&] { core.OpenSystemFile(plain); });
    });

    TMonitoringCore core;
    core.OpenSystemFile(container);
    WriteLog(log, core);
    Report("load a 100 000-line log (core)", runs, [&] {
        TMonitoringCore loader;
        loader.OpenSystemFile(container);
        return Milliseconds([&] { loader.LoadLogFile(log); });
    });

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Report("load a 100 000-line log (window, log page filled)", runs, [&] {
        TFormMain form;
        form.Core().OpenSystemFile(container);
        return Milliseconds([&] { form.Core().LoadLogFile(log); });
    });
    std::filesystem::remove_all(folder);
    return 0;
}

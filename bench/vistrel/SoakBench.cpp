// Memory of unattended monitoring: the monitoring window polls a simulated network of 50 modems
// (the kyvsim program on a TCP port, polled directly, delays 0) for the given time: the voltage
// and the RSSI of every modem and a link check from each modem but the first to the first, 149
// poll items. Prints the resident size each minute and, from the end of the warm-up on (caches,
// series and log page full; a small data cache size keeps it short), its slope in MB per hour
// (target: at most 1 MB per hour over 30 minutes).
//
//   vistrel_soak [minutes, default 30] [data cache size, default 20] [warm-up minutes, default 2]
#include "BenchMemory.h"
#include "FormMain.h"
#include "IdentifierFixture.h"
#include "MMLogEntry.h"
#include "MonitoringCore.h"
#include "ProgramRun.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kModems = 50;
constexpr int kSampleSeconds = 10;

// Every modem with a voltage and a link record of its own; the first is attached to the line.
std::string SimulatedNetworkText()
{
    std::string text = "<KyvSimNetwork>\n\t<RadioDelayMs>0</RadioDelayMs>\n";
    for (int address = 1; address <= kModems; ++address) {
        text += "\t<Modem>\n\t\t<Address>" + std::to_string(address) + "</Address>\n";
        text += "\t\t<Value>1.80=121</Value>\n\t\t<Value>1.55=-87 dBm, From 1</Value>\n\t</Modem>\n";
    }
    return text + "</KyvSimNetwork>\n";
}

FixtureSystem SoakSystem(const std::string& port, const std::string& logDir)
{
    FixtureSystem system = LargeSystem(1, kModems);
    FixtureNetwork& network = system.networks[0];
    network.masterPort = port;
    system.pollItems.clear();
    for (const FixtureModem& modem : network.modems)
        system.pollItems.push_back(FixturePollItem(network, modem.id, VoltageKyvId));
    for (const FixtureModem& modem : network.modems)
        system.pollItems.push_back(FixturePollItem(network, modem.id, LastRssiKyvId));
    for (size_t m = 1; m < network.modems.size(); ++m)
        system.pollItems.push_back(FixturePollItem(network, network.modems[m].id, LinkCheckKyvId, "1"));
    for (TMPollItem& item : system.pollItems)
        item.DirectIP = true;
    system.logDir = logDir;
    return system;
}

// Lines of every log file of the folder: one per record of the communication log.
size_t LogLineCount(const std::string& folder)
{
    size_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".log" || entry.path().filename().string().rfind("varovuza", 0) != 0)
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        lines += static_cast<size_t>(std::count(std::istreambuf_iterator<char>(file), {}, '\n'));
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int cacheSize = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int warmUp = argc > 3 ? std::max(0, std::atoi(argv[3])) : 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const ScopedIdentifierFile identifiers;
    const TTestConfigHome home;
    const TTempFolder folder;
    folder.WriteFile("network.xml", SimulatedNetworkText());
    TProgramRun simulator(TIRAX_BENCH_BIN_DIR "/kyvsim",
                          {"--quiet", "--delay", "0", "--network", folder.File("network.xml"), "--tcp", "0"});
    const std::string started = simulator.ReadLine(20000);
    if (started.rfind("TCP port ", 0) != 0) {
        std::printf("kyvsim did not start: %s\n", simulator.Output().c_str());
        return 1;
    }
    const std::string logDir = folder.Path() + "/";
    folder.WriteFile("system.vrx", SystemText(SoakSystem("127.0.0.1:" + started.substr(9), logDir)));

    QApplication application(argc, argv);
    SetUserInteraction(std::make_shared<SilentUserInteraction>());
    TFormMain form;
    form.show();
    TMonitoringCore& core = form.Core();
    core.OpenSystemFile(folder.File("system.vrx"));
    core.Settings.MsgDelay = 0;
    core.Settings.CycleDelay = 0;
    core.Settings.DataCacheSize = cacheSize;
    core.BuildSeries();
    core.SelectNetwork(0);
    std::printf("%zu poll items of %d simulated modems, delays 0, data cache size %d, %d minutes (warm-up %d)\n",
                core.Settings.PollList.size(), kModems, cacheSize, minutes, warmUp);
    core.SetMonitoring(true);

    const auto start = Clock::now();
    std::vector<std::pair<double, double>> samples; // hours since start, MB
    int tick = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        ++tick;
        const double hours = std::chrono::duration<double>(Clock::now() - start).count() / 3600;
        const double megabytes = static_cast<double>(ResidentKilobytes()) / 1024;
        if (tick * kSampleSeconds >= warmUp * 60)
            samples.emplace_back(hours, megabytes);
        if (tick % (60 / kSampleSeconds) == 0) {
            std::printf("minute %3d: RSS %8.1f MB\n", tick * kSampleSeconds / 60, megabytes);
            std::fflush(stdout);
        }
        if (tick * kSampleSeconds >= minutes * 60)
            application.quit();
    });
    sampler.start(kSampleSeconds * 1000);
    std::printf("minute   0: RSS %8.1f MB\n", static_cast<double>(ResidentKilobytes()) / 1024);
    std::fflush(stdout);
    application.exec();
    core.SetMonitoring(false);

    const size_t records = LogLineCount(folder.Path());
    std::printf("records processed: %zu (%.0f per second)\n", records,
                static_cast<double>(records) / (minutes * 60.0));
    std::printf("slope after the warm-up: %.2f MB per hour (target <= 1)\n", Slope(samples));
    simulator.Signal(SIGTERM);
    simulator.WaitForExit(5000);
    return 0;
}

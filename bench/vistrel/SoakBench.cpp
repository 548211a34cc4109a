// Memory of unattended monitoring: the monitoring window polls a simulated network of 50 modems
// (the kyvsim program, delays 0) for the given time: the voltage and the RSSI of every modem and
// a link check from each modem but the first to the first, 149 poll items. The modems are polled
// directly on a TCP port, or with "server" on a pseudo-terminal behind the serial server started
// hidden. Prints the resident size each minute and, from the end of the warm-up on (caches,
// series and log page full; a small data cache size keeps it short), its slope in MB per hour
// (target: at most 1 MB per hour over 30 minutes). The window is offscreen unless
// QT_QPA_PLATFORM names another platform.
//
//   vistrel_soak [minutes, default 30] [data cache size, default 20] [warm-up minutes, default 2]
//                [direct|server, default direct]
#include "BenchMemory.h"
#include "FormMain.h"
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KYVConnection.h"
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
#include <memory>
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

FixtureSystem SoakSystem(const std::string& port, bool direct, const std::string& logDir)
{
    FixtureSystem system = LargeSystem(1, kModems);
    FixtureNetwork& network = system.networks[0];
    network.masterPort = port;
    if (!direct) {
        TKYVConnection connection;
        connection.ConnectionStyle = csRemoteServer;
        connection.SetFromAddressText(port);
        connection.SerialBPS = "19200";
        connection.SerialSettings = "8N1";
        network.connection = connection.GetSettingsText();
    }
    system.pollItems.clear();
    for (const FixtureModem& modem : network.modems)
        system.pollItems.push_back(FixturePollItem(network, modem.id, VoltageKyvId));
    for (const FixtureModem& modem : network.modems)
        system.pollItems.push_back(FixturePollItem(network, modem.id, LastRssiKyvId));
    for (size_t m = 1; m < network.modems.size(); ++m)
        system.pollItems.push_back(FixturePollItem(network, network.modems[m].id, LinkCheckKyvId, "1"));
    for (TMPollItem& item : system.pollItems)
        item.DirectIP = direct;
    system.logDir = logDir;
    return system;
}

// The simulated modems and, on the server road, the serial server in front of them; the port
// text that reaches them. Empty when something did not start.
std::string StartModems(std::unique_ptr<TProgramRun>& simulator, std::unique_ptr<TProgramRun>& server, bool direct,
                        const TTempFolder& folder, const TTestConfigHome& home)
{
    const std::vector<std::string> common = {"--quiet", "--delay", "0", "--network", folder.File("network.xml")};
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--tcp", "0"});
    simulator = std::make_unique<TProgramRun>(TIRAX_BENCH_BIN_DIR "/kyvsim", direct ? arguments : common);
    const std::string started = simulator->ReadLine(20000);
    if (direct)
        return started.rfind("TCP port ", 0) == 0 ? "127.0.0.1:" + started.substr(9) : std::string();
    if (started.rfind("/dev/", 0) != 0)
        return {};
    const uint16_t commandPort = FreeTcpPort();
    WriteTextFile(home.TiraxFolder() + "/Portova/1.0.ini", "[Settings]\nCommandModePort=" +
                                                               std::to_string(commandPort) +
                                                               "\nTimeout=600\n[Devices]\nCOM1=" + started + "\n");
    server = std::make_unique<TProgramRun>(TIRAX_BENCH_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
    if (!server->WaitForOutput("Accepting Command connections on IP port " + std::to_string(commandPort), 20000))
        return {};
    return "127.0.0.1:" + std::to_string(commandPort) + ":COM1";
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
    const bool direct = argc <= 4 || std::string(argv[4]) != "server";
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const ScopedIdentifierFile identifiers;
    const TTestConfigHome home;
    const TTempFolder folder;
    folder.WriteFile("network.xml", SimulatedNetworkText());
    std::unique_ptr<TProgramRun> simulator;
    std::unique_ptr<TProgramRun> server;
    const std::string port = StartModems(simulator, server, direct, folder, home);
    if (port.empty()) {
        std::printf("the simulated modems did not start: %s\n", simulator->Output().c_str());
        return 1;
    }
    folder.WriteFile("system.vrx", SystemText(SoakSystem(port, direct, folder.Path() + "/")));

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
    std::printf("%zu poll items of %d simulated modems %s, delays 0, data cache size %d, %d minutes (warm-up %d)\n",
                core.Settings.PollList.size(), kModems, direct ? "on a TCP port" : "behind the serial server",
                cacheSize, minutes, warmUp);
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
    for (TProgramRun* program : {server.get(), simulator.get()}) {
        if (program != nullptr) {
            program->Signal(SIGTERM);
            program->WaitForExit(5000);
        }
    }
    return 0;
}

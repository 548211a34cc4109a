// Polling in parallel and the timer's runs: 1 000 poll items on 10 simulated lines (direct TCP
// frame ports, 100 modems each, a 5 ms radio delay), delays 0. Measures how long one cycle of
// every line takes alone and all together (a cycle of all lines should last the slowest line's
// time, not the sum), then lets the window's timer run over what the threads queue and reports
// how long each run takes to empty the queue (target: under 500 ms). Two triggers of the whole
// system: an alarm below 11 V (one modem per line) and "not responding".
//
//   vistrel_polling [seconds of timer runs, default 20]
#include "FormMain.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "MonitoringCore.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 10;
constexpr int kModemsPerLine = 100;
constexpr int kRadioDelayMs = 5;
constexpr size_t kQueuedRecords = 8000;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::unique_ptr<TKyvSimulator> StartLine(std::string& port)
{
    TKyvSimNetwork network;
    for (uint16_t address = 1; address <= kModemsPerLine; ++address)
        network.AddModem(address).SetValueText(VoltageKyvId, address == kModemsPerLine ? "109" : "121");
    network.RadioDelayMs = kRadioDelayMs;
    auto line = std::make_unique<TKyvSimulator>(std::move(network));
    port = "127.0.0.1:" + std::to_string(line->StartTcp(0));
    return line;
}

// Results ('M' or '+') per port taken from the queue until every port of `ports` has `count`.
void WaitForResults(TMonitoringCore& core, const std::vector<std::string>& ports, size_t count,
                    std::map<std::string, double>& doneAt, Clock::time_point start)
{
    std::map<std::string, size_t> results;
    while (doneAt.size() < ports.size()) {
        std::deque<TMMLogEntry> taken;
        {
            std::lock_guard<std::mutex> lock(core.QueueLock);
            taken.swap(core.Queue);
        }
        for (const TMMLogEntry& record : taken) {
            if (record.Kind != ':' && ++results[record.Port] == count)
                doneAt[record.Port] = MillisecondsSince(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ReportRuns(const std::vector<double>& runs, const std::vector<size_t>& records)
{
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const size_t most = *std::max_element(records.begin(), records.end());
    std::printf("timer runs: %zu, records per run up to %zu, run median %8.1f ms, worst %8.1f ms\n", runs.size(), most,
                sorted[sorted.size() / 2], sorted.back());
}

double OneCycle(TMonitoringCore& core, const std::vector<std::string>& ports)
{
    const std::vector<TMPollItem> all = core.Settings.PollList;
    std::vector<TMPollItem> chosen;
    for (const TMPollItem& item : all) {
        if (std::find(ports.begin(), ports.end(), item.MasterPort) != ports.end())
            chosen.push_back(item);
    }
    core.Settings.PollList = chosen;
    std::map<std::string, double> doneAt;
    const auto start = Clock::now();
    core.StartPolling();
    WaitForResults(core, ports, kModemsPerLine, doneAt, start);
    const double elapsed = MillisecondsSince(start);
    core.StopPolling();
    core.Settings.PollList = all;
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const ScopedIdentifierFile identifiers;
    const TTestConfigHome home;
    const TTempFolder folder;

    std::vector<std::string> ports(kLines);
    std::vector<std::unique_ptr<TKyvSimulator>> lines;
    for (std::string& port : ports)
        lines.push_back(StartLine(port));
    FixtureSystem system = LargeSystem(kLines, kModemsPerLine);
    for (size_t n = 0; n < system.networks.size(); ++n)
        system.networks[n].masterPort = ports[n];
    for (TMPollItem& item : system.pollItems)
        item.MasterPort = ports[static_cast<size_t>(std::stoi(item.NetworkID) - 1000)];
    system.logDir = folder.Path() + "/";
    folder.WriteFile("system.vrx", SystemText(system));

    QApplication application(argc, argv);
    TFormMain form;
    TMonitoringCore& core = form.Core();
    core.OpenSystemFile(folder.File("system.vrx"));
    core.Settings.MsgDelay = 0;
    core.Settings.CycleDelay = 0;
    TMTrigger low;
    low.TargetID = "TYPE2202603140926001";
    low.Condition = acLessThan;
    low.KYVID = static_cast<int16_t>(VoltageKyvId);
    low.Threshold = "11.0"; // one modem per line is below
    low.IsAlarm = true;
    core.Settings.AddTrigger(low);
    TMTrigger silent;
    silent.TargetID = low.TargetID;
    silent.Condition = acNotResponding;
    core.Settings.AddTrigger(silent);

    std::printf("%d items on %d lines, %d ms radio delay, delays 0\n", kLines * kModemsPerLine, kLines, kRadioDelayMs);
    double sum = 0;
    double slowest = 0;
    for (const std::string& port : ports) {
        const double alone = OneCycle(core, {port});
        sum += alone;
        slowest = std::max(slowest, alone);
    }
    const double together = OneCycle(core, ports);
    std::printf("one cycle per line alone: slowest %8.1f ms, sum %8.1f ms\n", slowest, sum);
    std::printf("one cycle of all lines together: %8.1f ms\n", together);

    // The timer's runs over what the threads queue while they poll without pause.
    core.SetMonitoring(true);
    std::vector<double> runs;
    std::vector<size_t> records;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const auto wake = Clock::now() + std::chrono::milliseconds(2000);
        while (Clock::now() < wake) {
            application.processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto start = Clock::now();
        records.push_back(core.ProcessQueue());
        runs.push_back(MillisecondsSince(start));
        std::printf("  run %zu: %zu records, %8.1f ms\n", runs.size(), records.back(), runs.back());
    }
    core.SetMonitoring(false);
    ReportRuns(runs, records);

    // Runs over a queue filled beforehand (no threads competing for the processor): the core
    // alone and the core with its window.
    TMonitoringCore plain;
    plain.OpenSystemFile(folder.File("system.vrx"));
    for (TMonitoringCore* measured : {&plain, &core}) {
        measured->Monitoring = true;
        for (size_t i = 0; i < kQueuedRecords; ++i) {
            const TMPollItem& item = measured->Settings.PollList[i % measured->Settings.PollList.size()];
            TMMLogEntry record;
            record.Modem = measured->FindModem(item.TargetID);
            record.KyvID = item.KYVID;
            record.Port = item.MasterPort;
            record.Kind = i % 2 ? 'M' : ':';
            record.Value = i % 2 ? "121" : "";
            measured->AddLogEntry(record);
        }
        const auto start = Clock::now();
        measured->ProcessQueue();
        std::printf("one run over %zu queued records, %s: %8.1f ms\n", kQueuedRecords,
                    measured == &plain ? "core alone" : "with the window", MillisecondsSince(start));
        measured->Monitoring = false;
    }
    return 0;
}

#include "ConsoleHost.h"

#include "StopSignals.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kTickInterval{1000};
// How long the last log lines may take to get out when the server stops.
constexpr std::chrono::milliseconds kLastLinesBound{300};

} // namespace

void TConsoleHost::LogChanged(size_t, const std::vector<std::string>& added) { WriteLines(added); }

void TConsoleHost::WriteLines(const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOutput) {
        FOutput->WriteLines(lines);
        return;
    }
    for (const std::string& line : lines)
        *FOut << line << '\n';
    FOut->flush();
}

void TConsoleHost::Drain(std::chrono::milliseconds bound)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOutput)
        FOutput->Drain(bound);
}

TServerTicker::TServerTicker(std::function<void()> tick, std::chrono::milliseconds interval)
    : FTick(std::move(tick)), FInterval(interval), FThread(&TServerTicker::Run, this)
{
}

TServerTicker::~TServerTicker()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    FStopRequested.notify_all();
    FThread.join();
}

void TServerTicker::Run()
{
    auto next = std::chrono::steady_clock::now() + FInterval;
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopRequested.wait_until(lock, next, [this] { return FStop; })) {
        lock.unlock();
        FTick();
        lock.lock();
        // A tick that ran long is not made up for by a burst of ticks.
        next = std::max(next + FInterval, std::chrono::steady_clock::now());
    }
}

int RunHiddenServer(int outputFd)
{
    BlockStopSignals();
    TConsoleHost host(outputFd);
    TServerCore core(host);
    host.WriteLines(core.GetLogLines());
    core.LoadSettings();
    core.MoveQueuedLogLines();
    {
        TServerTicker ticker([&core] { core.Timer1Timer(); }, kTickInterval);
        WaitForStopSignal();
        // The stop may wait for an exchange on the line: the tick keeps writing the log while
        // the sessions end.
        core.StopListener();
    }
    core.MoveQueuedLogLines();
    host.Drain(kLastLinesBound);
    return 0;
}

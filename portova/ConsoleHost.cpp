#include "ConsoleHost.h"

#include "Exception.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <pthread.h>

namespace {

constexpr std::chrono::milliseconds kTickInterval{1000};

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Signals are taken with sigwait, so no work ever runs inside a handler.
void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    const int error = pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (error != 0)
        throw Exception(std::string("Cannot block the stop signals: ") + std::strerror(error));
    // A log reader that goes away must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
}

void WaitForStopSignal()
{
    const sigset_t signals = StopSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
}

} // namespace

void TConsoleHost::LogChanged(size_t, const std::vector<std::string>& added) { WriteLines(added); }

void TConsoleHost::WriteLines(const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const std::string& line : lines)
        FOut << line << '\n';
    FOut.flush();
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

int RunHiddenServer(std::ostream& out)
{
    BlockStopSignals();
    TConsoleHost host(out);
    TServerCore core(host);
    host.WriteLines(core.GetLogLines());
    core.LoadSettings();
    core.MoveQueuedLogLines();
    {
        TServerTicker ticker([&core] { core.Timer1Timer(); }, kTickInterval);
        WaitForStopSignal();
    }
    core.StopListener();
    core.MoveQueuedLogLines();
    return 0;
}

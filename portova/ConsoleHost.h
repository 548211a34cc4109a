#pragma once
// The serial server without a window (`portova --hidden`, and wherever no display is): the
// server core with its log lines on an output stream, the tick on a thread of its own, and
// SIGINT or SIGTERM to stop it.
#include "NonBlockingOutput.h"
#include "ServerCore.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

// Writes every line added to the log, one per line; a console has no port list to refill.
class TConsoleHost : public TServerHost {
public:
    explicit TConsoleHost(std::ostream& out) : FOut(&out) {}
    // To a descriptor, waiting only briefly for a reader that reads: see TNonBlockingOutput.
    explicit TConsoleHost(int outputFd) : FOutput(std::make_unique<TNonBlockingOutput>(outputFd)) {}
    void LogChanged(size_t removed, const std::vector<std::string>& added) override;
    void FillPortGrid(const std::string&) override {}
    // Writes lines that bypass the log's queue (the log's first line).
    void WriteLines(const std::vector<std::string>& lines);
    // At the end: gives the lines still waiting up to `bound` to get out.
    void Drain(std::chrono::milliseconds bound);

private:
    std::mutex FLock;
    std::ostream* FOut = nullptr;
    std::unique_ptr<TNonBlockingOutput> FOutput;
};

// Runs the tick once per interval on a thread of its own until it is destroyed, which stops and
// joins the thread without waiting out the interval.
class TServerTicker {
public:
    TServerTicker(std::function<void()> tick, std::chrono::milliseconds interval);
    ~TServerTicker();
    TServerTicker(const TServerTicker&) = delete;
    TServerTicker& operator=(const TServerTicker&) = delete;

private:
    void Run();

    const std::function<void()> FTick;
    const std::chrono::milliseconds FInterval;
    std::mutex FLock;
    std::condition_variable FStopRequested;
    bool FStop = false;
    std::thread FThread;
};

// Serves until SIGINT, SIGTERM or SIGHUP arrives, then stops the listener, the log written until
// the last session has ended, writes the last log lines and gives the exit code 0. The signals are blocked in the calling thread, which must be
// the program's only thread so far, so that every thread started later leaves them to it, and a
// signal that comes while the settings load is taken once they are loaded. The log goes to the
// descriptor through TNonBlockingOutput.
int RunHiddenServer(int outputFd);

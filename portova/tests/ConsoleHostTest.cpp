/*
 * Runs a ticker against a counter shared between its thread and the test, and checks the text a
 * console host writes to a stream. The counter's lock and condition let the test wait for ticks
 * without guessing at times.
 */
#include "ConsoleHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

namespace {

using namespace std::chrono_literals;

class TickCounter {
public:
    void Tick()
    {
        std::lock_guard<std::mutex> guard(FLock);
        ++FCount;
        FChanged.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(FLock);
        return FChanged.wait_for(lock, 5s, [&] { return FCount >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FCount;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int FCount = 0;
};

TEST(ServerTicker, TicksOnItsOwnThreadUntilItIsDestroyed)
{
    TickCounter counter;
    auto ticker = std::make_unique<TServerTicker>([&] { counter.Tick(); }, 5ms);
    EXPECT_TRUE(counter.WaitFor(3));
    ticker.reset();
    const int ticked = counter.Count();
    // Four intervals of 5 ms, enough for a thread still running to change the count.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(counter.Count(), ticked);
}

TEST(ServerTicker, StopsWithoutWaitingOutItsInterval)
{
    TickCounter counter;
    const auto start = std::chrono::steady_clock::now();
    {
        // The hour cannot pass here, so the destructor must cut the wait short.
        TServerTicker ticker([&] { counter.Tick(); }, 1h);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(ConsoleHost, WritesTheLinesAddedToTheLog)
{
    std::ostringstream out;
    TConsoleHost host(out);
    host.LogChanged(0, {"first", "second"});
    // The number passed with the lines leaves no trace in the output.
    host.LogChanged(5, {"third"});
    host.LogChanged(2, {});
    EXPECT_EQ(out.str(), "first\nsecond\nthird\n");
}

} // namespace

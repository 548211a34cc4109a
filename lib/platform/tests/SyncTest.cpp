/*
 * Tests two means of coordinating threads: an event that resets itself once a wait has taken its
 * signal, and a critical section that its owner may enter repeatedly. A wait of 0 polls the state
 * without blocking. Where several threads are needed, std::async starts them and futures bring
 * back their results.
 */
#include "Sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

TEST(AutoResetEvent, ClearsItselfWhenOneWaiterTakesTheSignal)
{
    TAutoResetEvent event;
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
    event.SetEvent();
    event.SetEvent(); // a second set before anyone waited changes nothing
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);

    event.SetEvent();
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(AutoResetEvent, WaitEndsAtTheTimeLimitOrAtOnceWhenSet)
{
    TAutoResetEvent event;
    const auto start = steady_clock::now();
    EXPECT_EQ(event.WaitFor(60), TWaitResult::wrTimeout);
    EXPECT_GE(steady_clock::now() - start, 60ms);

    // Both orders must work: a set that comes before the thread starts waiting is kept until the
    // wait takes it.
    auto waiter = std::async(std::launch::async, [&event] { return event.WaitFor(-1); });
    event.SetEvent();
    EXPECT_EQ(waiter.get(), TWaitResult::wrSignaled);
}

TEST(AutoResetEvent, OneSetReleasesOneOfSeveralWaiters)
{
    TAutoResetEvent event;
    std::vector<std::future<TWaitResult>> waiters;
    // The limit of 300 ms lets the two waiters that get no signal end with a timeout, so get()
    // below returns for all three.
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [&event] { return event.WaitFor(300); }));
    event.SetEvent();
    int signaled = 0;
    for (auto& waiter : waiters)
        signaled += waiter.get() == TWaitResult::wrSignaled ? 1 : 0;
    EXPECT_EQ(signaled, 1);
}

TEST(CriticalSection, OwnerMayEnterAgainAndOthersWait)
{
    TCriticalSection section;
    section.Enter();
    section.Enter();
    section.Leave();
    // Two enters and one leave so far: the section is still held, and this thread must block until
    // the second Leave.
    auto other = std::async(std::launch::async, [&section] {
        std::lock_guard<TCriticalSection> guard(section);
        return true;
    });
    EXPECT_EQ(other.wait_for(50ms), std::future_status::timeout);
    section.Leave();
    EXPECT_TRUE(other.get());
}

} // namespace
